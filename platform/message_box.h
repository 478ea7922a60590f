// A message to the person at the screen.
#pragma once

namespace plat {

// A modal message box with an OK button; the text is GBK.
void ShowMessageBox(const char* gbkText);

}  // namespace plat
