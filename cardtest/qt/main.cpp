// The test window on Linux. Without a display it stops at once with a
// message instead of waiting for one (QT_QPA_PLATFORM=offscreen draws
// without a display).
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "imported_card_calls.h"
#include "qt_form_window.h"

namespace {

bool HasDisplay() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "cardtest: no display (DISPLAY is not set). Start it on a desktop, under xvfb-run, "
                 "or with QT_QPA_PLATFORM=offscreen.\n");
    return 1;
  }
  QApplication app(argc, argv);
  cardtest::QtFormWindow window(cardtest::ImportedCardCalls());
  window.show();
  return app.exec();
}
