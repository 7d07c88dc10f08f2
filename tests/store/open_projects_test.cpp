/*
 * Tests TOpenProjects, the set of open projects, inside a scratch folder per test that holds a
 * "Programm" folder, passed in as the program folder, and a "Projekte" folder for saved projects.
 * The fixture replaces OnQuestion with a lambda that records each question and returns the preset
 * answer, so a test can script Yes, No or Cancel and then check exactly what was asked. The tests
 * check that new unnamed projects are numbered, that saving into the program folder is refused,
 * and that a failed open leaves the list as it was. They also run a save-as, close and reopen
 * round trip, refuse a second open of a loaded file, and ask before closing a changed project.
 * Notices() collects the texts shown to the user, newest last.
 */
#include "store/open_projects.h"

#include "store/project_file.h"
#include "store/project_model.h"
#include "store/project_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace quelmo {
namespace {

// A program folder and a project folder under the system's temporary folder.
class TwoFolders : public ::testing::Test {
protected:
    // The folder name carries the process id and the test name, so parallel processes and separate
    // tests never share files. remove_all clears anything an earlier aborted run left behind
    // before both subfolders are created.
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("quelmo_open_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Programm");
        std::filesystem::create_directories(root / "Projekte");
        // The folders must exist before TOpenProjects is built, because new projects are named
        // inside the program folder it is given.
        projects = std::make_unique<TOpenProjects>(dm, root / "Programm");
        // The second argument of the question callback is ignored. Every question is recorded and
        // gets the current value of answer.
        projects->OnQuestion = [this](const std::string& q, bool) {
            questions.push_back(q);
            return answer;
        };
    }
    // The project set is destroyed before its folder is deleted. The error_code overload keeps a
    // failed delete from throwing out of TearDown.
    void TearDown() override {
        projects.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // Builds a path in the project folder without creating anything there.
    std::string Project(const std::string& name) const {
        return (root / "Projekte" / name).string();
    }
    // Creates or truncates the file with exactly these bytes. Binary mode keeps line endings
    // untranslated.
    void Write(const std::string& path, std::string_view bytes) const {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::filesystem::path root;
    TDataModule1 dm;
    std::unique_ptr<TOpenProjects> projects;
    std::vector<std::string> questions;
    TAnswer answer = TAnswer::Yes;
};

TEST_F(TwoFolders, NewProjectsAreNumbered) {
    // Numbering counts up from 1 for each TOpenProjects, giving Unbenannt1 and then Unbenannt2,
    // and the newest project becomes Current.
    TM3Model& first = projects->NewProject();
    TM3Model& second = projects->NewProject();
    EXPECT_EQ(first.Name, (root / "Programm" / "Unbenannt1").string());
    EXPECT_EQ(second.Name, (root / "Programm" / "Unbenannt2").string());
    EXPECT_EQ(projects->Current(), &second);
    EXPECT_EQ(second.Root()->Name, kRootName);
    // An unnamed project lives in the program folder, where nothing is saved.
    EXPECT_FALSE(projects->Save(second));
    EXPECT_EQ(projects->Notices().back(),
              "In diesem Ordner können Sie kein Projekt speichern.\rWählen Sie bitte einen "
              "anderen Ordner.");
}

// A file that fails to load leaves no project behind: the current one stays, nothing is added,
// one message names the file and the reason, and no project carries the file's name.
TEST_F(TwoFolders, AFailedOpenLeavesTheProjectsAsTheyWere) {
    TM3Model& current = projects->NewProject();
    const std::string broken = Project("kaputt.Q21");
    // The file has the right ending but holds only a truncated packet start, so reading it fails
    // after the name checks pass.
    Write(broken, "<?xml version=\"1.0\"?><DATAPACKET");
    EXPECT_EQ(projects->Open(broken), nullptr);
    EXPECT_EQ(projects->Current(), &current);
    EXPECT_EQ(projects->Models().size(), 1u);
    ASSERT_EQ(projects->Notices().size(), 1u);
    EXPECT_NE(projects->Notices()[0].find("kaputt.Q21"), std::string::npos);
    for (const std::string& caption : projects->ModelCaptions())
        EXPECT_EQ(caption.find("kaputt"), std::string::npos);
    // The data module's message list was never created and stays null, so a failed open does not
    // create it.
    EXPECT_EQ(dm.Messages(), nullptr);

    // For this .bmp path, Open returns null and the newest notice is the invalid-name text.
    EXPECT_EQ(projects->Open(Project("bild.bmp")), nullptr);
    EXPECT_EQ(projects->Notices().back(), "Ungültige Dateibezeichnung");
}

TEST_F(TwoFolders, SaveAsOpenAndOpenAgain) {
    TM3Model& model = projects->NewProject();
    model.CreateShape("KEM", "Netz", 0, 0);
    // SaveAs takes the full .Q21 path and leaves the model named by the path without its ending.
    // No question is asked because no older project files lie beside it.
    ASSERT_TRUE(projects->SaveAs(model, Project("Netz.Q21")));
    EXPECT_EQ(model.Name, Project("Netz"));
    EXPECT_EQ(model.ChangeCount, 0);
    EXPECT_TRUE(questions.empty());
    // Closing with false leaves the list empty. In the close test below, closing with true puts a
    // new project in its place.
    ASSERT_TRUE(projects->Close(model, false));
    EXPECT_TRUE(projects->Models().empty());
    TM3Model* opened = projects->Open(Project("Netz.Q21"));
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened->FindByName("Netz"), nullptr);
    // A second Open of a loaded file returns null, adds a notice and leaves the count at one.
    EXPECT_EQ(projects->Open(Project("Netz.Q21")), nullptr);
    EXPECT_EQ(projects->Notices().back(), "Das Modell ist bereits geladen");
    EXPECT_EQ(projects->Models().size(), 1u);
}

// Save as asks about older project files only with words that say they stay.
TEST_F(TwoFolders, SaveAsBesideOlderProjectFilesAsksWhetherToSaveAnyway) {
    TM3Model& model = projects->NewProject();
    // An empty .MOD file beside the target base name is enough to count as an older project file.
    Write(Project("Alt.MOD"), "");
    // With No, SaveAs returns false, keeps the unnamed model's name and writes no .Q21 file.
    answer = TAnswer::No;
    EXPECT_FALSE(projects->SaveAs(model, Project("Alt.Q21")));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Die älteren Projektdateien bleiben erhalten. Trotzdem speichern?");
    EXPECT_EQ(model.Name, (root / "Programm" / "Unbenannt1").string());
    EXPECT_FALSE(std::filesystem::exists(Project("Alt.Q21")));
    answer = TAnswer::Yes;
    // With Yes, the .Q21 file is written and the .MOD file is left in place.
    EXPECT_TRUE(projects->SaveAs(model, Project("Alt.Q21")));
    EXPECT_TRUE(std::filesystem::exists(Project("Alt.Q21")));
    EXPECT_TRUE(std::filesystem::exists(Project("Alt.MOD")));
}

TEST_F(TwoFolders, ClosingAChangedProjectAsksFirst) {
    TM3Model& model = projects->NewProject();
    model.CreateShape("KEM", "Netz", 0, 0);
    // Cancel makes Close return false after asking its single question.
    answer = TAnswer::Cancel;
    EXPECT_FALSE(projects->Close(model, true));
    EXPECT_EQ(questions, std::vector<std::string>{"Änderungen jetzt speichern?"});
    answer = TAnswer::No;
    // No closes without saving. The replacement project holds one shape, its root, unlike the
    // closed model, which had two.
    EXPECT_TRUE(projects->Close(model, true));
    ASSERT_EQ(projects->Models().size(), 1u); // a new one in its place
    EXPECT_EQ(projects->Current()->Shapes().size(), 1u);
}

} // namespace
} // namespace quelmo
