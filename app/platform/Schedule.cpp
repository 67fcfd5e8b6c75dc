// The schedule's JSON form and its names. The JSON keeps every field, so that reading back what was
// written gives the same schedule; a damaged or foreign file reads as no schedule.
#include "platform/Schedule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace quova {
namespace {

// Turns a schedule into JSON and back, and builds and checks the names that stand for it on disk
// and in the machine's scheduler. Both directions take the kind's text from kindText, and fromJson
// puts the key and suffixes through the same checks that guard names elsewhere. Reading is all or
// nothing: a bad kind, key or suffix gives no schedule, while a missing number or list falls back
// to a default.
QJsonArray intArray(const QList<int>& values) {
  QJsonArray a;
  for (int v : values) a.append(v);
  return a;
}

// A value that is no array gives an empty list, which a calendar entry takes as "every".
QList<int> intList(const QJsonValue& v) {
  QList<int> out;
  for (const QJsonValue& e : v.toArray()) out << e.toInt();
  return out;
}

// These texts stand in stored files and, through unitPrefix, in unit names. Changing one makes the
// schedules already written read as none.
const char* kindText(ScheduleKind k) {
  switch (k) {
    case ScheduleKind::Job: return "job";
    case ScheduleKind::Deletion: return "s4d";
    case ScheduleKind::DuplicateFinder: return "dff";
  }
  return "job";
}

// Compares against kindText, so there is no second table of texts to keep in step. A new kind has
// to join this list too, or its files won't read back.
std::optional<ScheduleKind> kindOfText(const QString& t) {
  for (ScheduleKind k : {ScheduleKind::Job, ScheduleKind::Deletion, ScheduleKind::DuplicateFinder})
    if (t == QLatin1String(kindText(k))) return k;
  return std::nullopt;
}

}  // namespace

QByteArray Schedule::toJson() const {
  QJsonArray agentsJson;
  for (const ScheduleAgent& a : agents) {
    QJsonArray entriesJson;
    for (const CalendarEntry& e : a.entries) {
      entriesJson.append(QJsonObject{{"year", e.year},
                                     {"months", intArray(e.months)},
                                     {"days", intArray(e.days)},
                                     {"weekday", e.weekday},
                                     {"week", e.week},
                                     {"hour", e.hour},
                                     {"minute", e.minute}});
    }
    agentsJson.append(QJsonObject{{"suffix", a.suffix}, {"entries", entriesJson}, {"everyDays", a.everyDays}});
  }
  const QJsonObject o{{"kind", kindText(kind)}, {"key", key}, {"command", command}, {"path", path},
                      {"agents", agentsJson}};
  return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

std::optional<Schedule> Schedule::fromJson(const QByteArray& json) {
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  const auto kind = kindOfText(o.value("kind").toString());
  if (!kind) return std::nullopt;
  Schedule s;
  s.kind = *kind;
  s.key = o.value("key").toString();
  s.command = o.value("command").toString();
  s.path = o.value("path").toString();
  // The key becomes a folder name and part of unit names, so a file with an unusable one is
  // refused whole.
  if (!ScheduleNames::isValidKey(s.key)) return std::nullopt;
  for (const QJsonValue& av : o.value("agents").toArray()) {
    const QJsonObject ao = av.toObject();
    ScheduleAgent a;
    a.suffix = ao.value("suffix").toString();
    if (!ScheduleNames::isValidSuffix(a.suffix)) return std::nullopt;
    a.everyDays = ao.value("everyDays").toInt();
    for (const QJsonValue& ev : ao.value("entries").toArray()) {
      const QJsonObject eo = ev.toObject();
      CalendarEntry e;
      e.year = eo.value("year").toInt();
      e.months = intList(eo.value("months"));
      e.days = intList(eo.value("days"));
      e.weekday = eo.value("weekday").toInt();
      // Week 0 is a real choice, the first seven days, so a missing value has to become -1 and not
      // the 0 that toInt gives otherwise.
      e.week = eo.value("week").toInt(-1);
      e.hour = eo.value("hour").toInt();
      e.minute = eo.value("minute").toInt();
      a.entries << e;
    }
    s.agents << a;
  }
  return s;
}

namespace ScheduleNames {

QString folderWord(ScheduleKind kind) {
  switch (kind) {
    case ScheduleKind::Job: return QStringLiteral("QuovaJob");
    case ScheduleKind::Deletion: return QStringLiteral("QuovaS4D");
    case ScheduleKind::DuplicateFinder: return QStringLiteral("QuovaDFF");
  }
  return {};
}

// The inverse of folderWord; an empty or unknown word gives nullopt.
std::optional<ScheduleKind> kindOfFolderWord(const QString& word) {
  for (ScheduleKind k : {ScheduleKind::Job, ScheduleKind::Deletion, ScheduleKind::DuplicateFinder})
    if (word == folderWord(k)) return k;
  return std::nullopt;
}

QString unitPrefix(ScheduleKind kind) { return QStringLiteral("quova-") + QLatin1String(kindText(kind)) + '-'; }

// Kind Job, key "a.b" and suffix "_2" give "quova-job-a.b_2".
QString agentName(ScheduleKind kind, const QString& key, const QString& suffix) {
  return unitPrefix(kind) + key + suffix;
}

// No "_" in a key, so key + suffix names one agent of one key only; no "%", "\" or "/", so the name
// stands in unit files, crontab lines and paths as it is.
bool isValidKey(const QString& key) {
  // The first character must be a letter or digit, which keeps out "..", a step up from the kind's
  // folder, and a leading "-", which a command could take for an option.
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9.-]{0,127}$"));
  return re.match(key).hasMatch();
}

bool isValidSuffix(const QString& suffix) {
  // The group is optional, so an empty suffix passes, but "_" alone does not.
  static const QRegularExpression re(QStringLiteral("^(_[A-Za-z0-9]{1,32})?$"));
  return re.match(suffix).hasMatch();
}

}  // namespace ScheduleNames

}  // namespace quova
