/*
 * Checks, character by character, the command lines that hand an update to an NSIS or MSI
 * installer. The two escaping functions are tested alone first, then nsis_command and msi_command,
 * which turn install settings into a program and its parameters. On the way, the program's own
 * arguments are filtered: a lone link is passed on in re-serialised form, and refused arguments
 * are counted in dropped. split_parameter_string acts as the inverse of the NSIS escaping, so
 * expected texts are also read back. The later tests feed in arguments with quotes, switches and
 * odd characters and look at what an installer would see.
 */
#include "updates/installer_command.h"

#include <gtest/gtest.h>

#include "updates/parameter_string.h"

namespace veskor::updates {
namespace {

// An argument is put in quotes when it is empty or holds a space, a tab or a slash. A quote inside
// it gets a backslash but does not by itself cause the enclosing pair, so a"b becomes a\"b without
// one.
TEST(InstallerCommand, NsisEscaping) {
  struct Case {
    std::string_view argument, escaped;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain", "plain"},
      {"--flag=value", "--flag=value"},
      {"veskor://open/x", R"("veskor://open/x")"},
      {"/flag", R"("/flag")"},
      {"a b", R"("a b")"},
      {"a\tb", "\"a\tb\""},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(a"b)", R"(a\"b)"},
      {R"(a\b)", R"(a\b)"},
      {R"(a\"b)", R"(a\\\"b)"},
      {R"(a\\"b)", R"(a\\\\\"b)"},
      {R"(C:\dir\)", R"(C:\dir\)"},
      {R"(C:\my dir\)", R"("C:\my dir\\")"},
      {R"(C:\my dir\\)", R"("C:\my dir\\\\")"},
      {R"(a\ b)", R"("a\ b")"},
      {R"("quoted")", R"(\"quoted\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(escape_nsis_argument(c.argument), c.escaped);
    // Read back by the Windows command-line rules, it is the argument again.
    EXPECT_EQ(split_parameter_string(c.escaped), std::vector<std::string>{std::string(c.argument)});
  }
}

// This escaping is made for text that already stands inside a quoted property value, where a
// literal quote is written twice. The enclosing pair is therefore "" on each side, and a quote
// within the argument becomes four. Unlike the NSIS form, neither a slash, a tab nor an empty
// argument brings on quoting.
TEST(InstallerCommand, MsiEscaping) {
  struct Case {
    std::string_view argument, escaped;
  };
  // An argument that starts with a dash and holds an equals sign is split at the first one, and
  // just the value is enclosed: -name=a=b c gives -name=""a=b c"". Without the dash or the equals
  // sign the whole argument is enclosed. Quotes in the name part are still escaped, as -na"me=x y
  // shows.
  const Case cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"veskor://open/x", "veskor://open/x"},
      {"a b", R"(""a b"")"},
      {R"(a"b)", R"(""a""""b"")"},
      {R"(say "hi")", R"(""say """"hi"""""")"},
      {"-name=a b", R"(-name=""a b"")"},
      {"--name=a b", R"(--name=""a b"")"},
      {R"(-name=x"y)", R"(-name=""x""""y"")"},
      {"-name=plain", "-name=plain"},
      {"-name=a=b c", R"(-name=""a=b c"")"},
      {R"(-na"me=x y)", R"(-na""""me=""x y"")"},
      {"name=a b", R"(""name=a b"")"},
      {"-flag a", R"(""-flag a"")"},
      {"a\tb", "a\tb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(escape_msi_argument(c.argument), c.escaped);
  }
}

TEST(InstallerCommand, ExactCommandLines) {
  const std::string exe = R"(C:\Temp\VESKOR-0.3.1-updater-aB3dE9\VESKOR-0.3.1-installer.exe)";
  const std::string msi = R"(C:\Temp\VESKOR-0.3.1-updater-aB3dE9\VESKOR-0.3.1-installer.msi)";
  const std::string spaced_msi = R"(C:\Users\Ann Lee\AppData\Local\Temp\VESKOR-0.3.1-updater-aB3dE9\x.msi)";
  const std::string msiexec = R"(C:\Windows\System32\msiexec.exe)";
  // Takes the program arguments before the extra installer arguments, the reverse of their order
  // in InstallSettings, so that the common cases can leave the extra ones out.
  auto settings = [](InstallMode mode, std::vector<std::string> args, std::vector<std::string> extra = {},
                     bool relaunch = true) {
    return InstallSettings{mode, std::move(extra), relaunch, std::move(args)};
  };
  // The command is built while the table is filled, so the loop below does nothing but compare.
  struct Case {
    std::string name;
    InstallerCommand command;
    std::string program, parameters;
  };
  // The order of the parts matters here. NSIS gets extra installer arguments after the program's,
  // while MSI gets them before the AUTOLAUNCHAPP and LAUNCHAPPARGS properties. Turning relaunch
  // off removes /R and /ARGS, or both properties. Basic UI drops /R but keeps /ARGS. A link with a
  // quote and a space arrives percent-encoded as %22 and %20, and two or more program arguments
  // leave the list empty.
  const std::vector<Case> cases = {
      {"NSIS passive, no arguments", nsis_command(exe, settings(InstallMode::Passive, {})), exe, "/P /UPDATE /R /ARGS"},
      {"NSIS quiet", nsis_command(exe, settings(InstallMode::Quiet, {})), exe, "/S /UPDATE /R /ARGS"},
      {"NSIS basic UI", nsis_command(exe, settings(InstallMode::BasicUi, {})), exe, "/UPDATE /ARGS"},
      {"NSIS with a link", nsis_command(exe, settings(InstallMode::Passive, {"veskor://open/x"})), exe,
       R"(/P /UPDATE /R /ARGS "veskor://open/x")"},
      {"NSIS with a link without a slash", nsis_command(exe, settings(InstallMode::Passive, {"veskor:open"})), exe,
       R"(/P /UPDATE /R /ARGS veskor:open)"},
      {"NSIS with a link that holds a quote and a switch",
       nsis_command(exe, settings(InstallMode::Passive, {R"(veskor://open/x?a="b /D=C:\x")"})), exe,
       R"(/P /UPDATE /R /ARGS "veskor://open/x?a=%22b%20/D=C:\x%22")"},
      {"NSIS with arguments the program does not take",
       nsis_command(exe, settings(InstallMode::Passive, {"veskor://open/x", "plain", "a b", R"(say "hi")", ""})), exe,
       "/P /UPDATE /R /ARGS"},
      {"NSIS with extra installer arguments",
       nsis_command(exe, settings(InstallMode::Passive, {"veskor:x"}, {"/D=C:\\Apps", "/NCRC"})), exe,
       R"(/P /UPDATE /R /ARGS veskor:x /D=C:\Apps /NCRC)"},
      {"NSIS without relaunch", nsis_command(exe, settings(InstallMode::Passive, {"x"}, {}, false)), exe, "/P /UPDATE"},
      {"MSI passive, no arguments", msi_command(msi, R"(C:\Windows)", settings(InstallMode::Passive, {})), msiexec,
       "/i " + msi + R"( /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="")"},
      {"MSI without SYSTEMROOT", msi_command(msi, std::nullopt, settings(InstallMode::Passive, {})), "msiexec.exe",
       "/i " + msi + R"( /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="")"},
      {"MSI package path with a space", msi_command(spaced_msi, R"(C:\Windows)", settings(InstallMode::Passive, {})),
       msiexec, "/i \"" + spaced_msi + R"(" /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="")"},
      {"MSI quiet", msi_command(msi, R"(C:\Windows)", settings(InstallMode::Quiet, {})), msiexec,
       "/i " + msi + R"( /quiet /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="")"},
      {"MSI basic UI", msi_command(msi, R"(C:\Windows)", settings(InstallMode::BasicUi, {})), msiexec,
       "/i " + msi + R"( /qb+ /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="")"},
      {"MSI with a link",
       msi_command(msi, R"(C:\Windows)", settings(InstallMode::Passive, {R"(veskor://open/x?a="b c")"})), msiexec,
       "/i " + msi + R"( /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="veskor://open/x?a=%22b%20c%22")"},
      {"MSI with arguments the program does not take",
       msi_command(msi, R"(C:\Windows)", settings(InstallMode::Passive, {"veskor://open/x", "a b", "-k=v w"})), msiexec,
       "/i " + msi + R"( /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="")"},
      {"MSI with extra installer arguments",
       msi_command(msi, R"(C:\Windows)", settings(InstallMode::Passive, {}, {"TARGETDIR=C:\\x"})), msiexec,
       "/i " + msi + R"( /passive /promptrestart TARGETDIR=C:\x AUTOLAUNCHAPP=True LAUNCHAPPARGS="")"},
      {"MSI without relaunch", msi_command(msi, R"(C:\Windows)", settings(InstallMode::Passive, {"x"}, {}, false)),
       msiexec, "/i " + msi + " /passive /promptrestart"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // For NSIS the program is the installer itself; for MSI it is msiexec, with the package as a
    // parameter. Without a Windows folder the bare name msiexec.exe is expected.
    EXPECT_EQ(c.command.program, c.program);
    EXPECT_EQ(c.command.parameter_text(), c.parameters);
  }
}

TEST(InstallerCommand, DroppedArgumentsAreReported) {
  // The second argument would pass if it stood alone, but together with another one both are
  // refused, hence a count of two.
  const InstallSettings install{InstallMode::Passive, {}, true, {R"(x" /D=C:\victim)", "veskor://open/x"}};
  EXPECT_EQ(nsis_command("setup.exe", install).dropped.size(), 2U);
  EXPECT_EQ(msi_command("setup.msi", std::nullopt, install).dropped.size(), 2U);
  // The same arguments with relaunch off report nothing, since no arguments were going to be
  // passed on in the first place.
  const InstallSettings no_relaunch{InstallMode::Passive, {}, false, install.program_args};
  EXPECT_TRUE(nsis_command("setup.exe", no_relaunch).dropped.empty());
  EXPECT_TRUE(
      nsis_command("setup.exe", InstallSettings{InstallMode::Passive, {}, true, {"veskor://open/x"}}).dropped.empty());
}

// Whatever the program was started with, the installers see their own
// options and at most one token after /ARGS, with nothing an installer
// could read as a switch or property.
TEST(InstallerCommand, HostileArgumentsNeverReachTheInstallers) {
  // These cover a quote in the host, query, fragment and opaque path, a trailing backslash that
  // could escape a closing quote, a tab that URL parsing removes, installer and environment
  // placeholders, non-ASCII bytes, a bare switch and an empty argument.
  const std::vector<std::string> hostile = {
      R"(veskor://account" /D=C:\victim)",
      R"(veskor://open/x?" /D=C:\victim)",
      R"(veskor://open/x#" /S)",
      R"(veskor:x" /S y)",
      R"(x" /S y)",
      R"(veskor://open/a\" /NCRC)",
      "veskor://open/x\\",
      "veskor://open/\t/S",
      R"(veskor://open/x?a=[INSTALLDIR]&b=%TEMP%)",
      "veskor://open/\xc3\xbc\xe2\x80\x9c",
      "/S",
      "",
  };
  // The text an installer scans beyond its own options: no whitespace, and
  // no quote but the pair that may enclose it.
  auto unsplittable = [](std::string_view text) {
    // The length check keeps a lone quote from counting as both ends of a pair; it stays in the
    // text and fails the search below.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return text.find_first_of("\" \t\r\n") == std::string_view::npos;
  };
  const std::string_view nsis_options = "/P /UPDATE /R /ARGS";
  const std::string_view msi_property = "LAUNCHAPPARGS=";
  for (const auto& argument : hostile) {
    SCOPED_TRACE(argument);
    const InstallSettings install{InstallMode::Passive, {}, true, {argument}};
    std::string nsis = nsis_command("setup.exe", install).parameter_text();
    // Asserted rather than expected, because the substr that follows throws if the text is shorter
    // than the options.
    ASSERT_TRUE(nsis.starts_with(nsis_options)) << nsis;
    std::string relaunch = nsis.substr(nsis_options.size());
    // Nothing after /ARGS means the argument was refused, which is as good an outcome as a single
    // token.
    if (!relaunch.empty()) {
      EXPECT_EQ(relaunch.front(), ' ');
      EXPECT_TRUE(unsplittable(relaunch.substr(1))) << nsis;
    }
    auto msi = msi_command("setup.msi", std::nullopt, install).parameters;
    // The six are /i, the package, the mode, /promptrestart and the two properties, so
    // LAUNCHAPPARGS sits at index 5. The count also shows that the argument added no parameter of
    // its own.
    ASSERT_EQ(msi.size(), 6U);
    ASSERT_TRUE(msi[5].starts_with(msi_property)) << msi[5];
    // A refused argument leaves "" as the value; with the pair stripped, that is an empty text and
    // passes.
    EXPECT_TRUE(unsplittable(msi[5].substr(msi_property.size()))) << msi[5];
  }
}

TEST(InstallerCommand, NsisArgumentsSurviveTheWindowsCommandLineRules) {
  const std::vector<std::string> arguments = {
      "veskor://open/x?a=1&b=2",
      "",
      "a b",
      "\t",
      R"(C:\dir with space\)",
      R"(\\server\share\)",
      R"("")",
      R"(\")",
      R"(a\\\"b)",
      "ünïcödé",
      "--x=\"y z\"",
  };
  // Joining the arguments tests what single cases cannot: a badly closed quote would swallow its
  // neighbours and change the count. Each one is preceded by a space, so the text starts with one,
  // which the splitter has to skip. The three backslashes and a quote in a\\\"b are written as
  // seven backslashes and a quote.
  std::string text;
  for (const auto& argument : arguments) text += " " + escape_nsis_argument(argument);
  EXPECT_EQ(split_parameter_string(text), arguments);
}

}  // namespace
}  // namespace veskor::updates
