// The Qt window offscreen, over the real chain: the card library that this
// program links at load time (its configuration file lies in the working
// directory), the reader driver, the device stand-in and the simulator with
// the sample profiles. Widgets are found by their object names and clicked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>

#include "environment.h"
#include "imported_card_calls.h"
#include "qt_form_window.h"
#include "test_support.h"

namespace cardtest {
namespace {

struct SeenBox {
  bool shown = false;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

class QtWindow : public ::testing::Test {
 protected:
  QtWindow() : window_(ImportedCardCalls()) {
    window_.show();
    QApplication::setActiveWindow(&window_);
  }

  void UseProfile(const std::string& path) {
    profile_.reset();
    profile_ = std::make_unique<testsupport::ScopedEnvironment>("CARD_SIM_PROFILE", path);
  }
  static std::string Sample(const char* name) {
    return (testsupport::ProgramDirectory() / "profiles" / name).string();
  }

  QLineEdit* Edit(const char* name) { return window_.findChild<QLineEdit*>(name); }
  QPushButton* Button(const char* name) { return window_.findChild<QPushButton*>(name); }
  QStringList HolderBoxes() {
    QStringList texts;
    for (const char* name : {"Edit_CardNo", "Edit_Name", "Edit_PID", "Edit_PIDType", "Edit_Sex", "Edit_touchcardno"}) {
      texts << Edit(name)->text();
    }
    return texts;
  }
  void FillHolderBoxes(const QString& text) {
    for (const char* name : {"Edit_CardNo", "Edit_Name", "Edit_PID", "Edit_PIDType", "Edit_Sex", "Edit_touchcardno"}) {
      Edit(name)->setText(text);
    }
  }

  // Runs an action that may open a message box; a box is read and closed
  // from inside its own loop, so the test never waits for a person.
  SeenBox Run(const std::function<void()>& action) {
    SeenBox seen;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&seen] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        seen = {true, box->windowTitle(), box->text(), box->icon()};
        box->button(QMessageBox::Ok)->click();
      }
    });
    timer.start();
    action();
    QApplication::processEvents();
    return seen;
  }
  SeenBox Click(const char* button) {
    return Run([this, button] { QTest::mouseClick(Button(button), Qt::LeftButton); });
  }

  std::unique_ptr<testsupport::ScopedEnvironment> profile_;
  QtFormWindow window_;
};

TEST_F(QtWindow, FormIsBuiltFromTheLayout) {
  EXPECT_EQ(window_.windowTitle(), QString::fromUtf8("HY三代市民卡应用图书馆接口测试程序2020年12月"));
  EXPECT_EQ(window_.frameGeometry().size(), QSize(685, 350));
  EXPECT_FALSE(window_.windowFlags() & Qt::WindowMaximizeButtonHint);
  for (const ControlLayout& layout : kControls) {
    QWidget* widget = window_.findChild<QWidget*>(layout.name);
    ASSERT_NE(widget, nullptr) << layout.name;
    EXPECT_EQ(widget->geometry(), QRect(layout.left, layout.top, layout.width, layout.height)) << layout.name;
  }
  EXPECT_EQ(Button("Button1")->text(), QString::fromUtf8("读取信息"));
  EXPECT_EQ(Edit("Edit_errno")->text(), "-200001");
  // Focus starts on the first tab stop and Tab walks the tab order.
  EXPECT_EQ(QApplication::focusWidget(), Edit("Edit_CardNo"));
  QStringList order;
  QWidget* current = Edit("Edit_CardNo");
  for (int i = 0; i < 12; ++i, current = current->nextInFocusChain()) {
    while (current->focusPolicy() == Qt::NoFocus) current = current->nextInFocusChain();
    order << current->objectName();
  }
  EXPECT_EQ(order, QStringList({"Edit_CardNo", "Edit_Name", "Edit_PID", "Edit_PIDType", "Edit_Sex",
                                "Edit_touchcardno", "Button1", "Edit_errno", "Edit_errmessage", "Button2",
                                "Edit_qrinfo", "Button3"}));
}

TEST_F(QtWindow, SampleCardFillsTheSixBoxes) {
  UseProfile(Sample("city-card-protected.json"));
  FillHolderBoxes("old");
  const SeenBox box = Click("Button1");
  EXPECT_FALSE(box.shown) << box.text.toStdString();
  EXPECT_EQ(HolderBoxes(), QStringList({"31000000000012345678", QString::fromUtf8("王小红"), "310101198507214521", "00",
                                        "2", "B20451178"}));
}

// The second byte of 瑋 is 0x7C, "|": the name stays whole and the later
// fields stay in their boxes.
TEST_F(QtWindow, NameWithASeparatorByteStaysInItsBox) {
  std::ifstream in(Sample("city-card-open.json"), std::ios::binary);
  std::string json((std::istreambuf_iterator<char>(in)), {});
  json.replace(json.find("李明"), std::string("李明").size(), "张瑋");
  // The scratch folder becomes the current one: the configuration goes along.
  std::ifstream config("CardReader_QK.INI", std::ios::binary);
  const std::string configuration((std::istreambuf_iterator<char>(config)), {});
  testsupport::ScratchDirectory scratch;
  scratch.WriteLocal("CardReader_QK.INI", configuration);
  scratch.WriteLocal("name-with-7c.json", json);
  UseProfile((scratch.path() / "name-with-7c.json").string());
  Click("Button1");
  EXPECT_EQ(HolderBoxes(), QStringList({"31000000000087654321", QString::fromUtf8("张瑋"), "310104197603150037", "00",
                                        "1", "A10387265"}));
}

TEST_F(QtWindow, EmptyFieldShowsTheErrorBox) {
  UseProfile(Sample("empty-field.json"));
  FillHolderBoxes("old");
  const SeenBox box = Click("Button1");
  ASSERT_TRUE(box.shown);
  EXPECT_EQ(box.text, QString::fromUtf8("错误信息：寻卡错误，错误码：-200006"));
  EXPECT_EQ(box.title, QString::fromUtf8("错误"));
  EXPECT_EQ(box.icon, QMessageBox::Information);
  EXPECT_EQ(HolderBoxes(), QStringList({"", "", "", "", "", ""})) << "emptied by the mouse-down";

  // From the keyboard the click runs without the mouse-down: the boxes keep their text.
  FillHolderBoxes("old");
  Button("Button1")->setFocus();
  const SeenBox again = Run([this] { QTest::keyClick(Button("Button1"), Qt::Key_Space); });
  EXPECT_TRUE(again.shown);
  EXPECT_EQ(HolderBoxes(), QStringList({"old", "old", "old", "old", "old", "old"}));
}

TEST_F(QtWindow, QrCodeAndAFailedOneAfterIt) {
  UseProfile(Sample("qr-scanner.json"));
  EXPECT_FALSE(Click("Button3").shown);
  const QString code = QString::fromUtf8("https://pay.example.cn/qr?id=3100000087654321&门诊=1");
  EXPECT_EQ(Edit("Edit_qrinfo")->text(), code);

  UseProfile(Sample("empty-field.json"));
  const SeenBox box = Click("Button3");
  ASSERT_TRUE(box.shown);
  EXPECT_TRUE(box.text.startsWith(QString::fromUtf8("错误信息："))) << box.text.toStdString();
  EXPECT_TRUE(box.text.endsWith("-200102")) << box.text.toStdString();
  EXPECT_EQ(Edit("Edit_qrinfo")->text(), code);
}

TEST_F(QtWindow, MessageForATypedCode) {
  Edit("Edit_errno")->setText(" -200001 ");
  EXPECT_FALSE(Click("Button2").shown);
  EXPECT_EQ(Edit("Edit_errmessage")->text(), QString::fromUtf8("打开读卡器端口错误，错误码：-200001"));
  Edit("Edit_errno")->setText("abc");
  EXPECT_FALSE(Click("Button2").shown);
  EXPECT_EQ(Edit("Edit_errmessage")->text(), "");
}

}  // namespace
}  // namespace cardtest

// Qt's offscreen platform keeps its screen until the process ends; the leak
// checker of the sanitizer build is told so (asked for by name, unused otherwise).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libqoffscreen.so\nleak:QScreen::QScreen\nleak:QPlatformScreen::QPlatformScreen\n"
         "leak:QWindowSystemInterface::handleScreenAdded\nleak:ExternalRefCountData::getAndRef\n"
         "leak:QObject::QObject\n";
}

int main(int argc, char** argv) {
  // Drawn without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
