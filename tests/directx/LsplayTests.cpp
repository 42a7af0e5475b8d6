// lsplay.exe, the host program, run as a user runs it under Wine with the filter registered in
// the prefix: its WAV files, through the filter's graph and through Media Foundation, equal the
// native tool's renders of the same playlist and arguments, and it reports failures by their
// HRESULT and usage errors with exit code 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "AdtsBuilder.h"
#include "AdtsHeader.h"
#include "RegistrationProbe.h"
#include "RenderCases.h"
#include "TempFolder.h"

namespace {

// Starts lsplay.exe as a separate process and judges it by its exit code, its console text and the
// WAV file it writes. RunLsplay sends standard output and standard error to a temporary file and
// gives their text back in an LsplayRun. The Lsplay fixture registers the filter module before
// each test and unregisters it afterwards, since the program finds the filter through the
// registration. Successful renders are compared byte for byte with expected files; failing runs
// must print the right message and leave no output file.
struct LsplayRun {
    // Stays -1 when the program could not be started or did not finish in time, which differs from
    // the 0, 1 and 2 that the tests expect.
    int exitCode = -1;
    std::string output;  // standard output and standard error, with Unix line ends
};

LsplayRun RunLsplay(const std::vector<std::wstring>& arguments) {
    LsplayRun run;
    TempFolder folder;
    const std::wstring outputPath = Wide(folder.File("output.txt"));
    // The TRUE makes the file handle inheritable. Without it, and without the TRUE for inheriting
    // handles in CreateProcessW, the child could not write to the file.
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    HANDLE output = CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                CREATE_ALWAYS, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE) {
        return run;
    }
    std::wstring command = L"\"" + ProgramFolder() + L"lsplay.exe\"";
    for (const std::wstring& argument : arguments) {
        // Quoting keeps an argument with spaces in one piece. Nothing is escaped, so an argument
        // must not contain a quotation mark or end in a backslash.
        command += L" \"" + argument + L"\"";
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write to the command line, so it gets the string's own modifiable buffer.
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process)) {
        DWORD exitCode = 0;
        // After two minutes the program is terminated instead of holding up the test run, and the
        // exit code stays -1.
        if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0 &&
            GetExitCodeProcess(process.hProcess, &exitCode)) {
            run.exitCode = static_cast<int>(exitCode);
        } else {
            TerminateProcess(process.hProcess, 1);
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // Closed before the text is read: while a handle is open for writing, opening the file without
    // sharing write access would fail.
    CloseHandle(output);
    std::ifstream text(folder.File("output.txt"), std::ios::binary);
    for (char c; text.get(c);) {
        if (c != '\r') {
            run.output += c;
        }
    }
    return run;
}

std::vector<char> FileBytes(const std::filesystem::path& path) {
    // A file that cannot be opened gives an empty vector, not an error; Difference relies on this
    // to notice a missing expectation.
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), {});
}

// "" when both files hold the same bytes, otherwise where they part.
std::string Difference(const std::filesystem::path& actual, const std::filesystem::path& expected) {
    const std::vector<char> a = FileBytes(actual);
    const std::vector<char> e = FileBytes(expected);
    // Checked before the comparison, because two missing files would otherwise count as equal.
    if (e.empty()) {
        return "the expected file " + expected.string() + " is missing or empty";
    }
    if (a == e) {
        return "";
    }
    std::size_t at = 0;
    // Stops at the end of the shorter file too: 100 bytes that match the start of 120 are reported
    // as parting at byte 100.
    while (at < a.size() && at < e.size() && a[at] == e[at]) {
        ++at;
    }
    return std::to_string(a.size()) + " bytes against " + std::to_string(e.size()) +
           ", first difference at byte " + std::to_string(at);
}

// Edits the sample count in the header of one frame of an ADTS file.
void SetFrameSampleCount(const std::filesystem::path& file, std::size_t frame, unsigned count) {
    const std::vector<char> read = FileBytes(file);
    std::vector<unsigned char> bytes(read.begin(), read.end());
    const std::vector<std::size_t> offsets = AdtsFrameOffsets(bytes);
    // A fatal failure leaves only this function; the calling test goes on with the file unchanged.
    ASSERT_LT(frame, offsets.size());
    SetAdtsBufferFullness(bytes.data() + offsets[frame], count);
    WriteBytes(file.string(), bytes);
}

bool StartsWith(const std::string& text, const std::string& start) {
    // A text shorter than start compares as different, so the answer is then false.
    return text.compare(0, start.size(), start) == 0;
}

class Lsplay : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(RunRegsvr32(L"", modulePath), 0); }
    // Runs after a failed test body as well, so a registration does not outlast its test.
    void TearDown() override { EXPECT_EQ(RunRegsvr32(L"/u", modulePath), 0); }

    const std::wstring modulePath = ProgramFolder() + L"LuSeamless.ax";
    const std::filesystem::path demo = LUSEAMLESS_DEMO_PLAYLIST;
    TempFolder folder;
};

class LsplayRenders : public Lsplay, public ::testing::WithParamInterface<const wchar_t*> {};

// Through the filter in a DirectShow graph, and through Media Foundation's Source Reader.
TEST_P(LsplayRenders, TheDemoAsTheNativeToolDoes) {
    const std::vector<RenderCase> cases = ReadRenderCases(LSPLAY_RENDER_CASES);
    // Without cases the loop would check nothing and the test would pass.
    ASSERT_FALSE(cases.empty());
    for (const RenderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path wav = folder.Path() / (c.name + ".wav");
        std::vector<std::wstring> arguments = {demo.wstring(), L"-o", wav.wstring()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // The plain mode adds no argument at all; RunLsplay would otherwise pass on an empty pair
        // of quotes.
        if (*GetParam() != L'\0') {
            arguments.push_back(GetParam());
        }
        const LsplayRun run = RunLsplay(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(
            Difference(wav, std::filesystem::path(LSPLAY_EXPECTED_FOLDER) / (c.name + ".wav")), "");
    }
}

// Both modes are held against the same expected files, so their output must also be equal to each
// other's.
INSTANTIATE_TEST_SUITE_P(Modes, LsplayRenders, ::testing::Values(L"", L"--media-foundation"));

TEST_F(Lsplay, FailuresNameTheirHresultAndLeaveNoFile) {
    // The fifth frame of a loop claims more samples than a frame decodes to.
    const std::filesystem::path damaged = folder.Path() / "damaged";
    // Works on a copy, so that the demo's own files stay intact for the other tests. Without
    // options, copy takes the files directly in the folder and does not descend into subfolders.
    std::filesystem::copy(demo.parent_path(), damaged);
    // Frames are counted from 0, so 4 is the fifth.
    SetFrameSampleCount(damaged / "loop-a.aac", 4, 1500);

    const struct {
        const char* name;
        std::vector<std::wstring> arguments;
        std::string message;
        std::string reason;  // said further on in the line
    } cases[] = {
        {"missing playlist",
         {(folder.Path() / "missing.xml").wstring()},
         "lsplay: Load failed: 0x80004005 (E_FAIL",
         ""},
        {"start beyond the piece",
         {demo.wstring(), L"-d", L"30", L"-s", L"40"},
         "lsplay: seeking to 40.000 s failed: 0x80004005 (E_FAIL",
         ""},
        {"decoding fails while playing",
         {(damaged / "demo.xml").wstring()},
         "lsplay: playback failed: 0x80004005 (E_FAIL",
         ""},
        {"missing playlist, Media Foundation",
         {(folder.Path() / "missing.xml").wstring(), L"-m"},
         "lsplay: opening luseamless:///",
         "missing.xml failed: 0x80040A04 (LUSEAMLESS_E_PLAYLIST_UNREADABLE): "},
        {"start beyond the piece, Media Foundation",
         {demo.wstring(), L"-d", L"30", L"-s", L"40", L"-m"},
         "lsplay: seeking to 40.000 s failed: the piece lasts 30.000 s",
         ""},
        {"decoding fails while playing, Media Foundation",
         {(damaged / "demo.xml").wstring(), L"-m"},
         "lsplay: playback failed: 0x80004005 (E_FAIL",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path wav = folder.Path() / "out.wav";
        std::vector<std::wstring> arguments = c.arguments;
        arguments.insert(arguments.end(), {L"-o", wav.wstring()});
        const LsplayRun run = RunLsplay(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(StartsWith(run.output, c.message)) << run.output;
        // Looked for anywhere in the output, because the path of the playlist, which differs from
        // run to run, stands between the message and the reason.
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        // Exactly one line end: a failure is told in a single line, without the usage text.
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        // All cases write to the same path, so a file left by one of them would also show up in
        // those after it.
        EXPECT_FALSE(std::filesystem::exists(wav));
    }
}

TEST_F(Lsplay, WithoutRegistrationSaysSo) {
    // Undoes the registration made in SetUp. TearDown then unregisters a second time and still
    // expects 0.
    ASSERT_EQ(RunRegsvr32(L"/u", modulePath), 0);
    const LsplayRun run = RunLsplay({demo.wstring(), L"-o", (folder.Path() / "out.wav").wstring()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(StartsWith(
        run.output,
        "lsplay: creating the LuSeamless filter failed: 0x80040154 (REGDB_E_CLASSNOTREG"))
        << run.output;
}

TEST_F(Lsplay, UnusableArgumentsExitWithTwo) {
    const std::wstring out = (folder.Path() / "out.wav").wstring();
    const struct {
        std::vector<std::wstring> arguments;
        std::string message;
    } cases[] = {
        {{}, "lsplay: no playlist given"},
        {{demo.wstring()}, "lsplay: no output file given"},
        {{demo.wstring(), L"-o", out, L"-d", L"abc"},
         "lsplay: --duration: \"abc\" is not a number of seconds"},
        {{demo.wstring(), L"-o", out, L"--fade=1e400"}, "lsplay: --fade: inf is not a usable time"},
        {{demo.wstring(), L"-o", out, L"-s", L"-1"}, "lsplay: --start: the piece begins at 0 s"},
        {{demo.wstring(), L"-o", out, L"--speed", L"2"}, "lsplay: unknown option --speed"},
        {{demo.wstring(), demo.wstring(), L"-o", out}, "lsplay: one playlist only"},
        {{demo.wstring(), L"-o"}, "lsplay: -o needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const LsplayRun run = RunLsplay(c.arguments);
        // Distinct from the 1 of a failed run, so that a caller can tell wrong arguments from a
        // playback that went wrong.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(StartsWith(run.output, c.message)) << run.output;
        // Unlike a failed run, a usage error prints the usage text as well as its message.
        EXPECT_NE(run.output.find("usage: lsplay PLAYLIST -o OUT.wav"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
