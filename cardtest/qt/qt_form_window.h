// The main form on Qt 5 Widgets, built from the layout table. Widgets carry
// the controls' names as object names. Texts stay GBK everywhere else; they
// are converted to and from Qt's strings here only, for display.
#pragma once

#include <QWidget>
#include <array>
#include <string>

#include "card_calls.h"
#include "form_layout.h"
#include "form_widgets.h"
#include "frm_main.h"

namespace cardtest {

class QtFormWindow : public QWidget, public FormWidgets {
 public:
  explicit QtFormWindow(const common::CardCalls& card);

  std::string Text(ControlId edit) const override;
  void SetText(ControlId edit, const char* text) override;
  void ShowInformation(const char* text, const char* title) override;

  QWidget* control(ControlId id) const { return controls_[static_cast<std::size_t>(id)]; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CreateControls();
  void ConnectHandlers();

  TForm1 form_;
  std::array<QWidget*, kControlCount> controls_{};
  bool placed_ = false;
};

// GBK to Qt's string and back; a text that does not convert is shown as
// empty rather than as mojibake.
QString FromGbk(const char* gbk);
std::string ToGbk(const QString& text);

}  // namespace cardtest
