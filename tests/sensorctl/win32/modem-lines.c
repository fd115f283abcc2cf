/* Preloaded into Wine's 32-bit processes by tests/sensorctl/wine-stuck-port.sh:
 * a pty answers TIOCMGET as a UART with nothing behind it does (CTS, DSR and
 * carrier on), so that Wine serves WaitCommEvent on it as on a real serial
 * port, with the polling thread of its own that a cancellation never ends,
 * instead of failing the wait at once for want of modem lines.
 *
 * Built with clang for i386 without a C library's headers or start files,
 * which a 64-bit host lacks for 32-bit programs; glibc's 32-bit programs
 * built for a 64-bit time_t (Wine's ntdll.so) call __ioctl_time64. */
#include <stdarg.h>

#define RTLD_NEXT ((void *)-1l)
#define TIOCMGET 0x5415
#define TIOCM_CAR 0x040
#define TIOCM_CTS 0x020
#define TIOCM_DSR 0x100

extern void *dlsym(void *handle, const char *name);

typedef int (*IoctlFunction)(int, unsigned long, void *);

int __ioctl_time64(int fd, unsigned long request, ...) {
  va_list arguments;
  va_start(arguments, request);
  void *argument = va_arg(arguments, void *);
  va_end(arguments);
  static IoctlFunction real;
  if (!real) real = (IoctlFunction)dlsym(RTLD_NEXT, "__ioctl_time64");
  const int result = real(fd, request, argument);
  if (result != 0 && request == TIOCMGET && argument) {
    *(int *)argument = TIOCM_CTS | TIOCM_DSR | TIOCM_CAR;
    return 0;
  }
  return result;
}
