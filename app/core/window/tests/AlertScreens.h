// The screens of an alert a test was asked: the last one kept, drawn as its box and saved light and dark.
#pragma once

#include <QDialog>
#include <QList>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "platform/Prompter.h"
#include "platform/WidgetPrompter.h"
#include "testsupport/Screens.h"

namespace qvwin {

inline void SaveLastAlertScreens(const QList<quova::AlertRequest>& alerts, const QString& name) {
  ASSERT_FALSE(alerts.isEmpty());
  std::unique_ptr<QDialog> box(quova::makeAlertBox(alerts.last(), nullptr));
  box->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
  qvtest::SaveScreens(box.get(), name);
}

}  // namespace qvwin
