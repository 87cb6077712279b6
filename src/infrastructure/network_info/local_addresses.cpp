/*
 * Copies the system's interface table into plain structs, then sorts the usable IPv4 addresses
 * into two groups and joins them. The ordering needs only the structs, so it works on any listing.
 * The result holds at least one address, because loopback stands in when nothing is left or the
 * listing throws.
 */
#include "infrastructure/network_info/local_addresses.h"

#include "shared/runtime/log.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <exception>
#include <regex>

namespace bruneld {

namespace {

bool isPreferredName(const std::string &name)
{
    // Searches anywhere in the name, so "vEthernet" counts too, while "en" and "eth" need a digit
    // right after them, as in "en0".
    static const std::regex pattern("wi-?fi|wlan|ethernet|en\\d|eth\\d", std::regex::icase);
    return std::regex_search(name, pattern);
}

bool isUsableAddress(const std::string &text)
{
    // Text that doesn't parse gives a null address, whose protocol isn't IPv4, so it is rejected
    // here as well.
    const QHostAddress address(QString::fromStdString(text));
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    return !address.isLoopback() && !address.isInSubnet(QHostAddress(QStringLiteral("169.254.0.0")), 16);
}

std::vector<NetworkInterfaceAddresses> listInterfaces()
{
    std::vector<NetworkInterfaceAddresses> result;
    for (const QNetworkInterface &entry : QNetworkInterface::allInterfaces()) {
        NetworkInterfaceAddresses interface {
            .name = entry.name().toStdString(), .humanReadableName = entry.humanReadableName().toStdString(),
            .isLoopback = entry.flags().testFlag(QNetworkInterface::IsLoopBack), .ipv4Addresses = {},
        };
        for (const QNetworkAddressEntry &address : entry.addressEntries())
            if (address.ip().protocol() == QAbstractSocket::IPv4Protocol)
                interface.ipv4Addresses.push_back(address.ip().toString().toStdString());
        result.push_back(std::move(interface));
    }
    return result;
}

} // namespace

std::vector<std::string> orderLocalAddresses(const std::vector<NetworkInterfaceAddresses> &interfaces)
{
    std::vector<std::string> preferred;
    std::vector<std::string> others;
    for (const NetworkInterfaceAddresses &interface : interfaces) {
        if (interface.isLoopback)
            continue;
        auto &target =
            isPreferredName(interface.name) || isPreferredName(interface.humanReadableName) ? preferred : others;
        for (const std::string &address : interface.ipv4Addresses)
            if (isUsableAddress(address))
                target.push_back(address);
    }
    preferred.insert(preferred.end(), others.begin(), others.end());
    if (preferred.empty())
        preferred.emplace_back("127.0.0.1");
    return preferred;
}

std::vector<std::string> getAllLocalIpAddresses()
{
    try {
        return orderLocalAddresses(listInterfaces());
    } catch (const std::exception &error) {
        logLine("Net", std::string("Interface listing failed: ") + error.what());
        return {"127.0.0.1"};
    }
}

} // namespace bruneld
