// What the form's handlers need from a window toolkit: the texts of the edit
// boxes and a message box. Every text is GBK; a toolkit that shows another
// encoding converts at its own edge.
#pragma once

#include <string>

#include "form_layout.h"

namespace cardtest {

class FormWidgets {
 public:
  virtual ~FormWidgets() = default;

  virtual std::string Text(ControlId edit) const = 0;
  virtual void SetText(ControlId edit, const char* text) = 0;
  // A modal box with an information icon and one OK button.
  virtual void ShowInformation(const char* text, const char* title) = 0;
};

}  // namespace cardtest
