// Window tests: the one application object of a test program, on the
// offscreen platform, and finding the named controls of a window.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QString>
#include <functional>
#include <ostream>

// Test failures print texts as texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace brambling::test {

inline QApplication& TestApplication() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "brambling-test";
  static char* argv[] = {name, nullptr};
  // Never destroyed: at exit Qt's own globals may already be gone.
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

// The control named objectName (id<N> or its meaning); fails the test when
// there is none of that type.
template <typename Control>
Control* Find(QWidget* window, const char* objectName) {
  Control* control = window->findChild<Control*>(objectName);
  EXPECT_NE(control, nullptr) << objectName;
  return control;
}

// Runs act on the modal dialog that the next exec() opens.
inline void WhenModalOpens(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      ADD_FAILURE() << "no modal dialog open";
      return;
    }
    act(modal);
  });
}

}  // namespace brambling::test
