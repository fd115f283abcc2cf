/*
 * Pins the ANSI code page that the tests run under.
 */
#include <gtest/gtest.h>
#include <windows.h>

TEST(WineSmoke, AnsiCodePageIs1251) { EXPECT_EQ(GetACP(), 1251u); }
