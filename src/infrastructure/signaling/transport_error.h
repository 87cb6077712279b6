#pragma once

#include <stdexcept>

namespace bruneld {

// The one error the transport objects throw from their fallible operations (a bind that
// cannot be made, a connection that fails or times out, a WebRTC step the stack rejects).
class TransportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The host answered with a certificate other than the one its pairing code named: it is not
// the host the user scanned (or it has made a new certificate).
class CertificateMismatchError : public TransportError
{
public:
    using TransportError::TransportError;
};

} // namespace bruneld
