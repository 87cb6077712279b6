/*
 * Offers WebRTC a fixed set of IPv4 networks instead of what the machine's interfaces show.
 * Addresses and the first start may come in either order: addresses set before it are only stored,
 * later ones are merged at once and signalled when the list changed.
 */
#include "infrastructure/webrtc/internal/fixed_network_manager.h"

#include <rtc_base/ip_address.h>
#include <rtc_base/thread.h>

#include <memory>

namespace bruneld {

FixedNetworkManager::FixedNetworkManager()
{
    set_enumeration_permission(ENUMERATION_ALLOWED);
}

void FixedNetworkManager::setAddresses(const std::vector<std::string> &addresses)
{
    m_addresses = addresses;
    publish();
}

void FixedNetworkManager::StartUpdating()
{
    ++m_startCount;
    if (m_startCount == 1) {
        m_sentFirstUpdate = false;
        // Posted, so the caller's StartUpdating has returned before the signal comes. A further
        // start while this is pending needs no task of its own.
        rtc::Thread::Current()->PostTask([this] { publish(); });
    } else if (m_sentFirstUpdate) {
        rtc::Thread::Current()->PostTask([this] { SignalNetworksChanged(); });
    }
}

void FixedNetworkManager::StopUpdating()
{
    if (m_startCount > 0)
        --m_startCount;
}

void FixedNetworkManager::publish()
{
    if (m_startCount == 0)
        return;
    std::vector<std::unique_ptr<rtc::Network>> networks;
    int index = 0;
    for (const std::string &text : m_addresses) {
        rtc::IPAddress address;
        if (!rtc::IPFromString(text, &address) || address.family() != AF_INET)
            continue;
        const bool loopback = rtc::IPIsLoopback(address);
        // One network per address, keyed by the address itself.
        const std::string name = "bruneld" + std::to_string(index++);
        auto network = std::make_unique<rtc::Network>(
            name, text, address, 32, loopback ? rtc::ADAPTER_TYPE_LOOPBACK : rtc::ADAPTER_TYPE_UNKNOWN);
        network->AddIP(address);
        networks.push_back(std::move(network));
    }
    bool changed = false;
    MergeNetworkList(std::move(networks), &changed);
    // The first update is signalled even when the merge found no change, as with an empty list;
    // otherwise the starter would get no answer.
    if (changed || !m_sentFirstUpdate) {
        SignalNetworksChanged();
        m_sentFirstUpdate = true;
    }
}

} // namespace bruneld
