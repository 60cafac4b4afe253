// Preloaded into the emulator: its serial ports are wired to ptys, which have
// no modem lines, so every TIOCMGET would fail and the guest's UART would read
// CTS low. This answers the modem-line calls on ptys as a cable would: the
// inputs (CTS, DSR, CD, RI) come from the file K58_VM_MODEM_FILE, read at each
// call so a test can drop CTS while the machine runs ("cts dsr cd" when the
// file is absent), and the outputs the guest drives (DTR, RTS) are remembered
// per pty and every change is appended to K58_VM_MODEM_LOG.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

typedef int (*IoctlFn)(int, unsigned long, ...);

enum { kPtySlaveFirst = 136, kPtySlaveLast = 143, kPtys = 16 };

static struct {
  dev_t device;
  int outputs;  // TIOCM_DTR | TIOCM_RTS as last set
  int used;
} lines[kPtys];

static int IsPtySlave(int fd, dev_t* device) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return 0;
  if (major(st.st_rdev) < kPtySlaveFirst || major(st.st_rdev) > kPtySlaveLast) return 0;
  *device = st.st_rdev;
  return 1;
}

static int* OutputsOf(dev_t device) {
  for (int i = 0; i < kPtys; ++i) {
    if (lines[i].used && lines[i].device == device) return &lines[i].outputs;
  }
  for (int i = 0; i < kPtys; ++i) {
    if (!lines[i].used) {
      lines[i].used = 1;
      lines[i].device = device;
      lines[i].outputs = 0;
      return &lines[i].outputs;
    }
  }
  return &lines[0].outputs;
}

static int Inputs(void) {
  char text[128] = "cts dsr cd";
  const char* path = getenv("K58_VM_MODEM_FILE");
  if (path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      const ssize_t n = read(fd, text, sizeof text - 1);
      text[n > 0 ? n : 0] = '\0';
      close(fd);
    }
  }
  int bits = 0;
  if (strstr(text, "cts")) bits |= TIOCM_CTS;
  if (strstr(text, "dsr")) bits |= TIOCM_DSR;
  if (strstr(text, "cd")) bits |= TIOCM_CD;
  if (strstr(text, "ri")) bits |= TIOCM_RI;
  return bits;
}

static void Note(int fd, int outputs) {
  const char* path = getenv("K58_VM_MODEM_LOG");
  if (!path) return;
  FILE* log = fopen(path, "a");
  if (!log) return;
  char name[64] = "?";
  ttyname_r(fd, name, sizeof name);
  fprintf(log, "%s dtr=%d rts=%d\n", name, (outputs & TIOCM_DTR) != 0,
          (outputs & TIOCM_RTS) != 0);
  fclose(log);
}

int ioctl(int fd, unsigned long request, ...) {
  static IoctlFn real;
  if (!real) real = (IoctlFn)dlsym(RTLD_NEXT, "ioctl");
  va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);
  dev_t device;
  const int modem = request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS ||
                    request == TIOCMBIC;
  if (!modem || !IsPtySlave(fd, &device)) return real(fd, request, arg);
  int* outputs = OutputsOf(device);
  const int before = *outputs;
  const int mask = TIOCM_DTR | TIOCM_RTS;
  const int given = arg ? *(const int*)arg : 0;
  switch (request) {
    case TIOCMGET:
      *(int*)arg = *outputs | Inputs();
      return 0;
    case TIOCMSET:
      *outputs = given & mask;
      break;
    case TIOCMBIS:
      *outputs |= given & mask;
      break;
    default:
      *outputs &= ~(given & mask);
      break;
  }
  if (*outputs != before) Note(fd, *outputs);
  return 0;
}
