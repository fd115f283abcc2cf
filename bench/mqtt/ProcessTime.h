#pragma once

// The processor time (user and system, every thread) the process has used so
// far, in seconds: one file per system, chosen by CMake.
double ProcessCpuSeconds();
