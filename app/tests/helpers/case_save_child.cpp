// molvra-case-save-child <case folder> <case id>: opens the case's files as
// the workbench does and then saves its case files again and again, until it
// is killed. Prints "opened" once the case is read and "saved" after every
// save, so that a test can kill it in the middle of one.
#include <cstdio>
#include <string>

#include "core/MolvraData.h"
#include "core/MouthObject.h"

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: molvra-case-save-child <case folder> <case id>\n");
    return 2;
  }
  MolvraData data;
  data.SetWorkPath(std::string(argv[1]) + "/");
  data.SetCaseId(argv[2]);
  if (!data.LoadData()) {
    std::fprintf(stderr, "the case could not be opened\n");
    return 1;
  }
  std::printf("opened\n");
  std::fflush(stdout);
  MouthObject* mouth = data.GetMouthObject();
  for (;;) {
    if (!mouth->SaveRtdFile() || !mouth->SaveSrtdFile()) return 1;
    std::printf("saved\n");
    std::fflush(stdout);
  }
}
