#pragma once

// What the Controller tab says about its session: a quiet strip while the deck is offline, a
// hint in place of an empty deck on a phone that never paired, the word a tile gets for a tap
// that goes nowhere.

#include "app/app_strings.h"

#include <QString>

#include <string>

namespace bruneld {

struct ControllerNoticeInput
{
    std::string status{}; // ConnectionStatus value name
    bool hasRecentHost = false;
    bool hasTiles = false;
};

struct ControllerNotice
{
    bool offlineStrip = false; // "Not connected" with Reconnect
    bool pairHint = false;     // "Pair a host to see its deck" with the way to the Pair tab
    bool reconnect = false;    // the strip offers Reconnect (there is a host to go back to)

    bool operator==(const ControllerNotice &) const = default;
};

ControllerNotice controllerNotice(const ControllerNoticeInput &input);

QString notConnectedText(const AppStrings &strings);
QString pairHintText(const AppStrings &strings);
QString openPairTabText(const AppStrings &strings);

} // namespace bruneld
