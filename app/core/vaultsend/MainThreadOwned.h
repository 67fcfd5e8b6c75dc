// A shared owner for a QObject that threads may keep alive: whoever lets it go last, it is deleted on
// its own (the main) thread.
#pragma once

#include <QObject>
#include <QThread>
#include <memory>

#include "platform/MainThread.h"

namespace quova {

template <class T>
std::shared_ptr<T> ownedOnMainThread(T* object) {
  if (!object) return {};
  return std::shared_ptr<T>(object, [](T* o) {
    if (QThread::currentThread() == o->thread())
      delete o;
    else
      MainThread::post([o] { delete o; });
  });
}

}  // namespace quova
