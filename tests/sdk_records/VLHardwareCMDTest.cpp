// Device message paths, well-formed and malformed, read into device id, sensor id and data.
#include <gtest/gtest.h>

#include "sdk/Model/VLHardwareCMD.h"

namespace {

// All three expected fields are nil when the path is rejected.
struct PathCase {
    const char* name;
    std::string path;
    std::optional<std::string> deviceID;
    std::optional<std::string> sensorID;
    std::optional<std::string> data;
};

// Makes gtest print a failing case by its name rather than by its path bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class VLHardwareCMDParse : public ::testing::TestWithParam<PathCase> {};

TEST_P(VLHardwareCMDParse, ReadsTheFields) {
    const auto& c = GetParam();
    // In the cases below, the path splits on "/" into at least five parts. Part one is skipped,
    // part two is the device, part three with every "S" removed is the sensor, and part five is
    // the data with "\n" removed but "\r" kept. Fewer parts, or an empty device or sensor, leave
    // every field nil.
    VLHardwareCMD cmd(c.path);
    EXPECT_EQ(cmd.deviceID, c.deviceID);
    EXPECT_EQ(cmd.sensorID, c.sensorID);
    EXPECT_EQ(cmd.data, c.data);
}

// Short alias so the rejected cases fit on one line.
const std::nullopt_t nil = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Paths, VLHardwareCMDParse,
    ::testing::Values(PathCase{"StatusRecord", "/D/S00/1/1,0,2\n", "D", "00", "1,0,2"},
                      PathCase{"OnlineEvent", "/105B000000000001/S-1/1/1", "105B000000000001", "-1", "1"},
                      PathCase{"SensorWithoutS", "/D/00/1/x", "D", "00", "x"},
                      PathCase{"EverySRemoved", "/D/SS0S1/1/x", "D", "01", "x"},
                      PathCase{"OnlyLineFeedsRemoved", "/D/S00/1/a\nb\r\n", "D", "00", "ab\r"},
                      PathCase{"SlashInDataKeepsFirstPiece", "/D/S00/1/a/b/c", "D", "00", "a"},
                      PathCase{"AllFieldsEmpty", "////", nil, nil, nil},
                      PathCase{"EmptyDevice", "//S01/1/1", nil, nil, nil},
                      PathCase{"EmptySensor", "/D//1/1", nil, nil, nil},
                      PathCase{"SensorOnlyS", "/D/S/1/1", nil, nil, nil},
                      PathCase{"NoLeadingSlashStillFiveParts", "x/D/S01/1/v", "D", "01", "v"},
                      PathCase{"ThreeParts", "/D/S00", nil, nil, nil}, PathCase{"FourParts", "/D/S00/1", nil, nil, nil},
                      PathCase{"Empty", "", nil, nil, nil}, PathCase{"NoSeparators", "D S00 1 data", nil, nil, nil},
                      PathCase{"TrailingSlashMakesFifthPart", "/D/S00/1/", "D", "00", ""},
                      PathCase{"BytesThatAreNotText", std::string("/\xff\x00/S\x01/1/\xfe", 10),
                               std::string("\xff\x00", 2), "\x01", "\xfe"}),
    [](const auto& info) { return std::string(info.param.name); });

// The trailing "\n" is dropped on reading, so toSting() yields "/D/S05/1/1" and parsing that gives
// the same fields.
TEST(VLHardwareCMD, ToStingWritesAPathThatReadsBackTheSame) {
    VLHardwareCMD cmd("/D/S05/1/1\n");
    ASSERT_EQ(cmd.toSting(), "/D/S05/1/1");
    VLHardwareCMD again(*cmd.toSting());
    EXPECT_EQ(again.deviceID, cmd.deviceID);
    EXPECT_EQ(again.sensorID, cmd.sensorID);
    EXPECT_EQ(again.data, cmd.data);
}

// toSting() needs all three fields. An empty data text is enough and leaves a trailing slash.
TEST(VLHardwareCMD, ToStingIsNilWhileAnyFieldIsNil) {
    EXPECT_EQ(VLHardwareCMD("/D/S00").toSting(), std::nullopt);
    VLHardwareCMD cmd;
    cmd.deviceID = "D";
    cmd.sensorID = "00";
    EXPECT_EQ(cmd.toSting(), std::nullopt);
    cmd.data = "";
    EXPECT_EQ(cmd.toSting(), "/D/S00/1/");
}

}  // namespace
