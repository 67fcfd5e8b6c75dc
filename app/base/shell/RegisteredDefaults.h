// The values every reader of the user defaults gets while the user has not changed a setting. They are
// registered once at start-up, before any document opens, in the in-memory layer (never written).
#pragma once

#include <QVariantMap>

namespace quova::RegisteredDefaults {

// The table, built from the current settings (the Library folder decides "PrefsNewFileSaveLocation").
QVariantMap table();
// Registers the table with the application's user defaults.
void registerAll();

}  // namespace quova::RegisteredDefaults
