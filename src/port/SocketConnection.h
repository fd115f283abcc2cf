#pragma once

namespace cfg {

// How a TCP connection that a client library started without waiting
// (a non-blocking connect) stands, looked at without waiting. A library's
// TLS handshake may go on retrying on a socket whose connect was refused
// and never say so; this is the look that ends that.
enum class SocketConnection {
  Pending,    // the connect has not finished
  Connected,  // the peer is there
  Failed,     // it will never connect (`error`: the system's errno, or 0 when it does not say)
};

// `socket` as the library gives it: a descriptor, or on Windows a SOCKET.
SocketConnection ConnectionOf(int socket, int& error);

}  // namespace cfg
