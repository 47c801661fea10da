// A drive map that does not parse stops the program and zavro-cmd at start,
// naming the bad part, before anything is claimed: dropping the part would
// leave C: at "/", and the whole file system reachable where the user
// meant to fence it in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace {

const std::string BUILD = ZAVRO_BUILD_DIR;

// The part named in the message is the part as given (blanks around it
// left out), or the whole value for an empty part.
TEST(DriveMap, AMalformedMapStopsBothProgramsAndNamesTheBadPart) {
  struct Case {
    const char* part;    // put between the sandbox's sound C and D parts
    const char* named;   // what the message quotes
  };
  const Case cases[] = {
      {"E= /srv/e", "\"E= /srv/e\""},
      {"E=relative/path", "\"E=relative/path\""},
      {"E", "\"E\""},
      {"E=", "\"E=\""},
      {"=/tmp", "\"=/tmp\""},
      {"EE=/tmp", "\"EE=/tmp\""},
      {"1=/tmp", "\"1=/tmp\""},
      {"\xC3\x9C=/tmp", "\"\xC3\x9C=/tmp\""},
      {";;", "een leeg deel"},
      {"d=/tmp", "\"d=/tmp\": dat station staat er twee keer in"},
  };
  Sandbox box;
  box.File("c/work/a.txt");
  std::vector<std::string> tempBefore = box.List("c/Temp");
  for (const Case& c : cases) {
    std::string map = "C=" + box.Path("c") + ";D=" + box.Path("d") + ";" + c.part;
    for (const char* program : {"zavro", "zavro-cmd 'echo bereikt'"}) {
      SCOPED_TRACE(std::string(c.part) + " / " + program);
      std::string output = ShellOutput("cd '" + box.Path("c/work") + "' && ZAVRO_DRIVES='" + map + "' " + BUILD +
                                       "/" + program + " </dev/null 2>&1; echo \"exit $?\"");
      EXPECT_NE(output.find("zavro: ZAVRO_DRIVES is onjuist"), std::string::npos) << output;
      EXPECT_NE(output.find(c.named), std::string::npos) << output;
      EXPECT_EQ(output.find("bereikt"), std::string::npos) << output;
      EXPECT_TRUE(output.ends_with("exit 1\n")) << output;
      EXPECT_EQ(box.List("c/Temp"), tempBefore);
    }
  }
  // The whole value alone when every part is empty, and in English.
  EXPECT_NE(ShellOutput("ZAVRO_DRIVES=';;;' " + BUILD + "/zavro 2>&1").find("een leeg deel in \";;;\""),
            std::string::npos);
  EXPECT_NE(ShellOutput("ZAVRO_LANG=en ZAVRO_DRIVES='C' " + BUILD + "/zavro-cmd 'echo x' 2>&1")
                .find("ZAVRO_DRIVES is wrong at \"C\""),
            std::string::npos);
  // Blanks around the parts are no fault.
  EXPECT_EQ(ShellOutput("cd '" + box.Path("c/work") + "' && ZAVRO_DRIVES=' C=" + box.Path("c") + " ; D=" +
                        box.Path("d") + " ' " + BUILD + "/zavro-cmd 'dir /b C:\\work' 2>&1"),
            "a.txt\n");
}

}  // namespace
