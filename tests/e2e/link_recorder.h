#pragma once

// Records every frame that crosses one network interface of the test's own namespace (a raw
// packet socket, both directions), on a thread of its own so that nothing is lost while the test
// waits in a blocking call; and reads the TCP segments out of the frames.

#include <QByteArray>

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace bruneld::test {

class LinkRecorder
{
public:
    explicit LinkRecorder(const std::string &interface)
    {
        m_socket = ::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ALL));
        if (m_socket < 0) {
            m_error = "no packet socket: " + std::string(std::strerror(errno));
            return;
        }
        // Bursts (a profile sync) must fit while the thread is not scheduled.
        const int bytes = 32 * 1024 * 1024;
        if (::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
            (void)::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
        sockaddr_ll address{};
        address.sll_family = AF_PACKET;
        address.sll_protocol = htons(ETH_P_ALL);
        address.sll_ifindex = static_cast<int>(::if_nametoindex(interface.c_str()));
        if (address.sll_ifindex == 0
            || ::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            m_error = "cannot record " + interface + ": " + std::strerror(errno);
            return;
        }
        m_thread = std::thread([this] { record(); });
    }
    ~LinkRecorder() { stop(); }
    LinkRecorder(const LinkRecorder &) = delete;
    LinkRecorder &operator=(const LinkRecorder &) = delete;

    const std::string &error() const { return m_error; }

    // Ends the recording; the frames stay.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0) {
            tpacket_stats statistics{};
            socklen_t size = sizeof statistics;
            if (::getsockopt(m_socket, SOL_PACKET, PACKET_STATISTICS, &statistics, &size) == 0)
                m_dropped += statistics.tp_drops;
            ::close(m_socket);
            m_socket = -1;
        }
    }

    // Frames the kernel could not hand over (a full buffer); known once stopped.
    unsigned dropped() const { return m_dropped; }
    std::vector<QByteArray> frames() const
    {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }

private:
    void record()
    {
        std::vector<char> buffer(256 * 1024);
        while (!m_stop) {
            pollfd ready{.fd = m_socket, .events = POLLIN, .revents = 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            const ssize_t size = ::recv(m_socket, buffer.data(), buffer.size(), 0);
            if (size <= 0)
                continue;
            std::lock_guard lock(m_mutex);
            m_frames.emplace_back(buffer.data(), static_cast<qsizetype>(size));
        }
    }

    int m_socket = -1;
    std::string m_error;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<QByteArray> m_frames;
    unsigned m_dropped = 0;
};

struct TcpSegment
{
    std::string source;      // dotted IPv4
    std::string destination; // dotted IPv4
    std::uint16_t sourcePort = 0;
    std::uint16_t destinationPort = 0;
    std::uint32_t sequence = 0;
    bool syn = false;
    QByteArray payload;
};

// The TCP segment in an Ethernet frame carrying IPv4; nothing for any other frame.
inline std::optional<TcpSegment> tcpSegmentOf(const QByteArray &frame)
{
    const auto byte = [&](qsizetype at) { return static_cast<std::uint8_t>(frame[at]); };
    const auto word = [&](qsizetype at) { return static_cast<std::uint16_t>(byte(at) << 8 | byte(at + 1)); };
    constexpr qsizetype ip = 14;
    if (frame.size() < ip + 20 || word(12) != ETHERTYPE_IP || (byte(ip) >> 4) != 4 || byte(ip + 9) != IPPROTO_TCP)
        return std::nullopt;
    const qsizetype ipHeader = (byte(ip) & 0x0f) * 4;
    const qsizetype ipEnd = std::min<qsizetype>(frame.size(), ip + word(ip + 2));
    const qsizetype tcp = ip + ipHeader;
    if (tcp + 20 > ipEnd)
        return std::nullopt;
    const qsizetype tcpHeader = (byte(tcp + 12) >> 4) * 4;
    const auto dotted = [&](qsizetype at) {
        return std::to_string(byte(at)) + "." + std::to_string(byte(at + 1)) + "." + std::to_string(byte(at + 2)) + "."
               + std::to_string(byte(at + 3));
    };
    TcpSegment segment;
    segment.source = dotted(ip + 12);
    segment.destination = dotted(ip + 16);
    segment.sourcePort = word(tcp);
    segment.destinationPort = word(tcp + 2);
    segment.sequence = static_cast<std::uint32_t>(word(tcp + 4)) << 16 | word(tcp + 6);
    segment.syn = (byte(tcp + 13) & 0x02) != 0;
    if (tcp + tcpHeader < ipEnd)
        segment.payload = frame.mid(tcp + tcpHeader, ipEnd - tcp - tcpHeader);
    return segment;
}

// What each connection from `source` to `destination`:`port` sent, in sequence order, by the
// client's port (so in the order the connections were opened, as ports are handed out rising).
inline std::map<std::uint16_t, QByteArray> clientStreams(const std::vector<QByteArray> &frames,
                                                         const std::string &source, const std::string &destination,
                                                         std::uint16_t port)
{
    std::map<std::uint16_t, std::map<std::uint32_t, QByteArray>> segments;
    for (const QByteArray &frame : frames) {
        const auto segment = tcpSegmentOf(frame);
        if (!segment || segment->source != source || segment->destination != destination
            || segment->destinationPort != port || segment->payload.isEmpty())
            continue;
        // A retransmission carries the same sequence number: kept once.
        segments[segment->sourcePort].emplace(segment->sequence, segment->payload);
    }
    std::map<std::uint16_t, QByteArray> streams;
    for (const auto &[clientPort, bySequence] : segments)
        for (const auto &[sequence, payload] : bySequence)
            streams[clientPort] += payload;
    return streams;
}

} // namespace bruneld::test
