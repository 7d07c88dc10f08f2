/*
 * Tests RunRainImport on the smallest series it accepts: one wet step and no gaps. SetUp writes
 * both input CSV files and aims the output at regen.REG; Run clears the streams and imports again,
 * so one test can call it several times and check only that call's output. The tests cover the
 * written file, the year total, refusal to replace an existing file without overwrite, and that a
 * failed import leaves the old file and no temporary behind.
 */
#include "app/rain_import_command.h"

#include "scratch_folder.h"

#include <sstream>

namespace quelmo {
namespace {

// One wet step in 2019 and no gaps: the smallest series the import accepts.
class RainImport : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        options_.conversion.nonzeroCsvPath =
            Write("nonzero.csv", "time_utc,depth_mm\n2019-06-01 12:05,1.250\n");
        options_.conversion.missingCsvPath =
            Write("missing.csv", "first_missing_utc,last_missing_utc,steps\n");
        options_.conversion.outputPath = Path("regen.REG");
        options_.conversion.stationName = "Goerlitz";
    }

    int Run() {
        // Without clearing, a second call's checks would also find the first call's text.
        out_.str("");
        err_.str("");
        return RunRainImport(options_, out_, err_);
    }

    RainImportOptions options_;
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(RainImport, WritesTheRainFileAndReportsTheYearTotal) {
    ASSERT_EQ(Run(), 0) << err_.str();
    EXPECT_NE(ReadAll(Path("regen.REG")).find(" 0 0   0"), std::string::npos);
    // The report lists the year with its total, 1.250 mm from the single step.
    EXPECT_NE(out_.str().find("2019      1.250"), std::string::npos) << out_.str();
    EXPECT_FALSE(std::filesystem::exists(Path("regen.REG.tmp")));
}

TEST_F(RainImport, AnExistingFileIsKeptUnlessOverwriteIsGiven) {
    Write("regen.REG", "eigene Daten");
    // Without overwrite the existing file is refused with exit code 1, and the message names its
    // path.
    EXPECT_EQ(Run(), 1);
    EXPECT_NE(err_.str().find(Path("regen.REG")), std::string::npos) << err_.str();
    EXPECT_EQ(ReadAll(Path("regen.REG")), "eigene Daten");

    options_.overwrite = true;
    ASSERT_EQ(Run(), 0) << err_.str();
    EXPECT_NE(ReadAll(Path("regen.REG")), "eigene Daten");
}

TEST_F(RainImport, AFailedImportLeavesTheOldFileAndNoTemporary) {
    Write("regen.REG", "eigene Daten");
    options_.overwrite = true;
    // The nonzero input points to a file that is not there, so the import fails after overwrite
    // was allowed.
    options_.conversion.nonzeroCsvPath = Path("fehlt.csv");
    EXPECT_EQ(Run(), 1);
    EXPECT_NE(err_.str().find("fehlt.csv"), std::string::npos) << err_.str();
    EXPECT_EQ(ReadAll(Path("regen.REG")), "eigene Daten");
    EXPECT_FALSE(std::filesystem::exists(Path("regen.REG.tmp")));
}

} // namespace
} // namespace quelmo
