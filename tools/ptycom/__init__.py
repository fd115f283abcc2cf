"""pty-backed serial ports: the pty that plays the device, and the links
that make its slave a port (a COM port of a Wine prefix, or a device path).
Shared by tools/module-sim.py and tools/pty-com-ports.py."""
