// The Xft.dpi entry of the X resources text, as xrdb and the desktops'
// settings daemons write it.
#include "platform/linux/session/x11_resource_dpi.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// One resources text and the dpi that XftDpiFromResources must read from it. A value of 0 means no
// usable entry: none at all, a name that only ends alike, text that is not a plain number, zero, a
// negative value or an absurd value. PrintTo makes gtest print only the case's name.
struct ResourcesCase {
  const char* name;
  const char* resources;
  uint32_t dpi;
  friend void PrintTo(const ResourcesCase& c, std::ostream* os) { *os << c.name; }
};

class XftDpi : public testing::TestWithParam<ResourcesCase> {};

TEST_P(XftDpi, IsReadFromTheResources) {
  EXPECT_EQ(XftDpiFromResources(GetParam().resources), GetParam().dpi);
}

// The last lambda names each test after its case, so every name here must be unique and a valid
// identifier. InvalidAfterValid expects 0: a bad last entry does not fall back to the good one
// before it.
INSTANTIATE_TEST_SUITE_P(
    Resources, XftDpi,
    testing::Values(ResourcesCase{"AmongOthers",
                                  "Xcursor.size:\t24\nXft.dpi:\t192\nXft.antialias:\t1\n", 192},
                    ResourcesCase{"LastLineWithoutNewline", "Xft.hinting:\t1\nXft.dpi:\t144", 144},
                    ResourcesCase{"FractionRounded", "Xft.dpi:\t122.88\n", 123},
                    ResourcesCase{"SpacesAndCarriageReturn", "Xft.dpi:   120 \r\n", 120},
                    // xrdb keeps one entry per name; of a text with two the last counts.
                    ResourcesCase{"LastEntryCounts", "Xft.dpi:\t96\nXft.dpi:\t168\n", 168},
                    ResourcesCase{"None", "Xft.antialias:\t1\n", 0}, ResourcesCase{"Empty", "", 0},
                    ResourcesCase{"OtherNameEndingTheSame", "MyXft.dpi:\t200\n*Xft.dpi:\t200\n", 0},
                    ResourcesCase{"NoNumber", "Xft.dpi:\thigh\n", 0},
                    ResourcesCase{"TrailingText", "Xft.dpi:\t96dpi\n", 0},
                    ResourcesCase{"Zero", "Xft.dpi:\t0\n", 0},
                    ResourcesCase{"Negative", "Xft.dpi:\t-96\n", 0},
                    ResourcesCase{"Absurd", "Xft.dpi:\t1e9\n", 0},
                    ResourcesCase{"InvalidAfterValid", "Xft.dpi:\t192\nXft.dpi:\tx\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
