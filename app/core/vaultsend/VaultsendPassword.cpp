// QRandomGenerator::system() reads the kernel's random source (getrandom).
#include "core/vaultsend/VaultsendPassword.h"

#include <QRandomGenerator>

namespace quova::VaultsendPassword {

QString alphabet() { return "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789*-+?.$%#@!~"; }

QString randomString(int n) {
  static const QString chars = alphabet();
  QString out;
  for (int i = 0; i < n; ++i) out += chars[int(QRandomGenerator::system()->bounded(quint32(chars.size())))];
  return out;
}

}  // namespace quova::VaultsendPassword
