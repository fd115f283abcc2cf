/* The floor of sensorctl's exchanges: the least a program can do for them.
 * It opens the port raw at the link's settings, writes each command, reads
 * its answer's known length, and exits: no argument parsing, no output, no
 * checks beyond the answer's length.
 * Usage: exchange_floor DEVICE read | program   (program: A, B 3 10, E, D) */
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

static int exchange(int fd, const char *command, size_t length, size_t answer) {
  char buffer[64];
  size_t got = 0;
  if (write(fd, command, length) != (ssize_t)length) return 0;
  while (got < answer) {
    struct pollfd in = {fd, POLLIN, 0};
    if (poll(&in, 1, 1000) <= 0) return 0;
    ssize_t n = read(fd, buffer + got, sizeof buffer - got);
    if (n <= 0) return 0;
    got += (size_t)n;
  }
  return 1;
}

int main(int argc, char **argv) {
  if (argc != 3) return 2;
  int fd = open(argv[1], O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return 3;
  struct termios tio;
  if (tcgetattr(fd, &tio) != 0) return 3;
  cfmakeraw(&tio);
  tio.c_cflag |= CSTOPB | CLOCAL | CREAD;
  cfsetispeed(&tio, B115200);
  cfsetospeed(&tio, B115200);
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return 3;
  int ok;
  if (strcmp(argv[2], "read") == 0) {
    ok = exchange(fd, "D", 1, 14);
  } else {
    ok = exchange(fd, "A", 1, 1) && exchange(fd, "B\x03\x0a", 3, 1) && exchange(fd, "E", 1, 1) &&
         exchange(fd, "D", 1, 14);
  }
  close(fd);
  return ok ? 0 : 5;
}
