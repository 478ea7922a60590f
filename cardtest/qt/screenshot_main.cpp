// Draws the test window without a display after a scripted read and writes
// it as a PNG: for README's pictures and for a quick look at a profile.
//   cardtest_screenshot OUT.png [--qr]
// Presses "读取信息" (and with --qr the QR "读取"), then "获取" for the code
// in the form. When a message box comes up it is drawn over the window.
#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "imported_card_calls.h"
#include "qt_form_window.h"

namespace {

constexpr int kTitleHeight = 24;

// A plain title bar above a grabbed widget: offscreen windows have no frame.
QPixmap WithTitle(const QPixmap& content, const QString& title) {
  QPixmap framed(content.width() + 2, content.height() + kTitleHeight + 1);
  framed.fill(QColor(0x3a, 0x5f, 0x9a));
  QPainter painter(&framed);
  painter.drawPixmap(1, kTitleHeight, content);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(13);
  painter.setFont(font);
  painter.drawText(QRect(8, 0, framed.width() - 16, kTitleHeight), Qt::AlignVCenter | Qt::AlignLeft, title);
  return framed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--qr") != 0)) {
    std::fprintf(stderr, "usage: cardtest_screenshot OUT.png [--qr]\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  const bool qr = argc == 3;

  QApplication app(argc, argv);
  cardtest::QtFormWindow window(cardtest::ImportedCardCalls());
  window.show();

  QPixmap box;
  // A box opened by a handler is grabbed and closed from inside its own loop.
  auto catchBox = [&box] {
    QTimer::singleShot(50, [&box] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        box = WithTitle(modal->grab(), modal->windowTitle());
        modal->close();
      }
    });
  };
  auto press = [&](cardtest::ControlId id) {
    if (!box.isNull()) return;
    catchBox();
    static_cast<QPushButton*>(window.control(id))->click();
    QApplication::processEvents();
  };
  press(cardtest::ControlId::Button1);
  if (qr) press(cardtest::ControlId::Button3);
  press(cardtest::ControlId::Button2);

  QPixmap shot = WithTitle(window.grab(), window.windowTitle());
  if (!box.isNull()) {
    QPainter painter(&shot);
    painter.drawPixmap((shot.width() - box.width()) / 2, (shot.height() - box.height()) / 2, box);
  }
  if (!shot.save(out, "PNG")) {
    std::fprintf(stderr, "cardtest_screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("cardtest_screenshot: wrote %s\n", argv[1]);
  return 0;
}
