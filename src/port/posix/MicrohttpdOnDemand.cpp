// libmicrohttpd, loaded when monitor --http or --metrics first calls it, not when
// sensorctl starts (port/OnDemandLibrary.h): with GnuTLS and its
// libraries it costs about 3 ms at every start of every command.
#include <microhttpd.h>

#include <cstdarg>

#include "port/OnDemandLibrary.h"

namespace {

void* Library() {
  static void* const library = cfg::LoadOnDemand("libmicrohttpd.so.12", "metrics");
  return library;
}

}  // namespace

// Without the library no daemon starts, no response is made, and nothing is
// queued: the endpoint says it could not start.
#define FORWARD(name, fallback, ...) SENSORCTL_FORWARD(Library(), name, fallback, __VA_ARGS__)

extern "C" {

// The library's variadic entry cannot be forwarded as it is: its va_list
// twin takes the options.
struct MHD_Daemon* MHD_start_daemon(unsigned int flags, uint16_t port, MHD_AcceptPolicyCallback apc,
                                    void* apc_cls, MHD_AccessHandlerCallback dh, void* dh_cls, ...) {
  static auto* const real =
      reinterpret_cast<decltype(&MHD_start_daemon_va)>(cfg::SymbolOnDemand(Library(), "MHD_start_daemon_va"));
  if (!real) return nullptr;
  va_list options;
  va_start(options, dh_cls);
  struct MHD_Daemon* daemon = real(flags, port, apc, apc_cls, dh, dh_cls, options);
  va_end(options);
  return daemon;
}

void MHD_stop_daemon(struct MHD_Daemon* daemon) { FORWARD(MHD_stop_daemon, , daemon); }

struct MHD_Response* MHD_create_response_from_buffer(size_t size, void* buffer, enum MHD_ResponseMemoryMode mode) {
  FORWARD(MHD_create_response_from_buffer, nullptr, size, buffer, mode);
}

enum MHD_Result MHD_add_response_header(struct MHD_Response* response, const char* header, const char* content) {
  FORWARD(MHD_add_response_header, MHD_NO, response, header, content);
}

enum MHD_Result MHD_queue_response(struct MHD_Connection* connection, unsigned int status_code,
                                   struct MHD_Response* response) {
  FORWARD(MHD_queue_response, MHD_NO, connection, status_code, response);
}

void MHD_destroy_response(struct MHD_Response* response) { FORWARD(MHD_destroy_response, , response); }

// Variadic, but no kind of information asked here takes more arguments.
const union MHD_ConnectionInfo* MHD_get_connection_info(struct MHD_Connection* connection,
                                                        enum MHD_ConnectionInfoType info_type, ...) {
  FORWARD(MHD_get_connection_info, nullptr, connection, info_type);
}

int MHD_get_connection_values(struct MHD_Connection* connection, enum MHD_ValueKind kind,
                              MHD_KeyValueIterator iterator, void* iterator_cls) {
  FORWARD(MHD_get_connection_values, 0, connection, kind, iterator, iterator_cls);
}

const char* MHD_lookup_connection_value(struct MHD_Connection* connection, enum MHD_ValueKind kind,
                                        const char* key) {
  FORWARD(MHD_lookup_connection_value, nullptr, connection, kind, key);
}

}  // extern "C"
