/*
 * Builds the Qt window from the layout table and links it to the toolkit-free form logic in both
 * directions. Clicks and mouse presses go to form_, which runs the card calls and comes back
 * through Text, SetText and ShowInformation. Those three convert between GBK and Qt's strings. The
 * controls must be created before the handlers are connected, since both steps share the controls_
 * array.
 */
#include "qt_form_window.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "text.h"

namespace cardtest {

QString FromGbk(const char* gbk) {
  std::string utf8;
  if (!plat::GbkToUtf8(gbk, &utf8)) return QString();
  return QString::fromStdString(utf8);
}

std::string ToGbk(const QString& text) {
  std::string gbk;
  if (!plat::Utf8ToGbk(text.toStdString(), &gbk)) return std::string();
  return gbk;
}

// form_ receives this window before any control exists; that works because TForm1's constructor
// merely stores the reference.
QtFormWindow::QtFormWindow(const common::CardCalls& card) : QWidget(nullptr), form_(*this, card) {
  setObjectName("Form1");
  // System menu and minimise only: no maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowTitle(FromGbk(kForm.caption));
  // Button-face colour, the window-text colour for labels.
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  QFont font(kForm.fontName);
  // The table's height is negative while Qt wants a positive pixel size: -11 becomes 11.
  font.setPixelSize(-kForm.fontHeight);
  setFont(font);
  resize(kForm.outerWidth, kForm.outerHeight);
  CreateControls();
  ConnectHandlers();
}

void QtFormWindow::CreateControls() {
  for (const ControlLayout& layout : kControls) {
    QWidget* widget = nullptr;
    switch (layout.kind) {
      case ControlKind::Label:
        widget = new QLabel(FromGbk(layout.text), this);
        break;
      case ControlKind::Edit:
        widget = new QLineEdit(FromGbk(layout.text), this);
        break;
      case ControlKind::Button:
        widget = new QPushButton(FromGbk(layout.text), this);
        break;
    }
    // Each ControlKind needs a case above, because widget is used from here on without a null
    // check.
    widget->setObjectName(layout.name);
    widget->setGeometry(layout.left, layout.top, layout.width, layout.height);
    if (layout.kind == ControlKind::Label) {
      widget->setFocusPolicy(Qt::NoFocus);
    } else {
      widget->setFocusPolicy(Qt::StrongFocus);
    }
    controls_[static_cast<std::size_t>(layout.id)] = widget;
  }
  const auto stops = TabStops();
  // Links neighbouring stops in pairs, 0 with 1 up to 10 with 11, which needs all the widgets to
  // exist already.
  for (std::size_t i = 1; i < stops.size(); ++i) {
    setTabOrder(control(stops[i - 1]->id), control(stops[i]->id));
  }
  control(stops[0]->id)->setFocus();
}

void QtFormWindow::ConnectHandlers() {
  // The unchecked casts rely on the table listing these three ids as ControlKind::Button.
  auto* button1 = static_cast<QPushButton*>(control(ControlId::Button1));
  auto* button2 = static_cast<QPushButton*>(control(ControlId::Button2));
  auto* button3 = static_cast<QPushButton*>(control(ControlId::Button3));
  connect(button1, &QPushButton::clicked, this, [this] { form_.Button1Click(); });
  connect(button2, &QPushButton::clicked, this, [this] { form_.Button2Click(); });
  connect(button3, &QPushButton::clicked, this, [this] { form_.Button3Click(); });
  // A click is reported on release, so the filter sees the press first and the old texts are
  // cleared before the handler fills them. Button3 has no press handler and needs no filter.
  button1->installEventFilter(this);
  button2->installEventFilter(this);
}

bool QtFormWindow::eventFilter(QObject* watched, QEvent* event) {
  // Any mouse button, as a double click's second press too.
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    if (watched == control(ControlId::Button1)) form_.Button1MouseDown();
    if (watched == control(ControlId::Button2)) form_.Button2MouseDown();
  }
  // The press is passed on rather than swallowed; otherwise the button would not produce its
  // click.
  return QWidget::eventFilter(watched, event);
}

void QtFormWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Sizing and centring happen on the first show only, so a later show keeps the place and size
  // the user chose.
  if (placed_) return;
  placed_ = true;
  // The outer size includes the frame, which is known only once shown.
  const QSize frame = frameGeometry().size() - geometry().size();
  // With a frame adding 2 by 30 pixels, for example, the client area becomes 683 by 320 and the
  // whole window 685 by 350.
  resize(QSize(kForm.outerWidth, kForm.outerHeight) - frame);
  if (const QScreen* screen = this->screen()) {
    const QRect available = screen->geometry();
    move(available.center() - QPoint(kForm.outerWidth / 2, kForm.outerHeight / 2));
  }
}

std::string QtFormWindow::Text(ControlId edit) const {
  // The cast gives null for a label or button, for which the text is then empty; SetText ignores
  // such ids in the same way.
  const auto* line = qobject_cast<const QLineEdit*>(control(edit));
  return line != nullptr ? ToGbk(line->text()) : std::string();
}

void QtFormWindow::SetText(ControlId edit, const char* text) {
  if (auto* line = qobject_cast<QLineEdit*>(control(edit))) line->setText(FromGbk(text));
}

void QtFormWindow::ShowInformation(const char* text, const char* title) {
  QMessageBox box(QMessageBox::Information, FromGbk(title), FromGbk(text), QMessageBox::Ok, this);
  box.setObjectName("MessageBox");
  // Blocks in an event loop of its own until the box is closed. When a form handler opened it,
  // busy_ stays true meanwhile, so button events are ignored.
  box.exec();
}

}  // namespace cardtest
