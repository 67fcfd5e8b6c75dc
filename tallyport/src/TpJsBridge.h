// The "JSBridge" message handler the container page talks to. The page posts "eventTracked" after each
// event it has sent; any other message is logged as the page's debug output.
#pragma once

#include <QObject>
#include <QString>

namespace Tallyport {

class TpJsBridge : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  Q_INVOKABLE void postMessage(const QString& body);
};

}  // namespace Tallyport
