// QvSingleton<T>::Instance(): the one instance of T in the process, created on first use under a
// once-only guard (concurrent first calls create it once) and destroyed at exit.
#pragma once

namespace QvLib {

template <class T>
class QvSingleton {
 public:
  static T& Instance() {
    static T instance;  // the language guarantees one initialisation across threads
    return instance;
  }
};

}  // namespace QvLib
