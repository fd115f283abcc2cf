// Start-up, the main loop and shutdown of the configurator on Windows.
#include <windows.h>

#include "window/EventQueue.h"
#include "window/MainLoop.h"
#include "window/SensorSide.h"
#include "win32/ConfiguratorWindow.h"
#include "win32/ControlSet.h"
#include "win32/PlatformPreparation.h"
#include "win32/Win32Display.h"
#include "win32/Win32EventSource.h"
#include "win32/Win32MessageBoxes.h"
#include "port/win32/SerialPorts.h"
#include "win32/Win32SystemTimer.h"
#include "win32/WindowFonts.h"

namespace cfg {

namespace {

// Objects are made in start-up order and destroyed in reverse, which is the
// shutdown order: the port, the tooltip window, the window with its
// controls, its class and accelerators, the fonts, the event queue.
void RunConfigurator(HINSTANCE instance) {
  EventQueue events;
  PrepareWindowsPlatform();
  const WindowFonts fonts = WindowFonts::Load();
  ConfiguratorWindow window(instance, events);
  if (!window.Create()) return;

  Win32Display display(window.Controls());
  const AssignedControls assigned = CreateControlSet(window, display, fonts);

  Win32SerialPorts ports;
  Win32SystemTimer timer;
  Win32MessageBoxes boxes;
  SensorSide sensor({ports, timer, display, boxes}, assigned);
  sensor.discovery.ScanPorts();

  Win32EventSource source(events, window);
  RunMainLoop(source, sensor.controller, sensor.pause);
  sensor.link.Close();  // nothing is sent to the module on the way out
}

}  // namespace

}  // namespace cfg

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  cfg::RunConfigurator(GetModuleHandleA(nullptr));
  ExitProcess(0);
}
