// A stand-in for the log processor in tests: records how it was started
// (arguments, working directory) in "args.txt" of its working directory and
// prints "report.txt" from there as its report. A report whose first line is
// "SLEEP" makes it wait until it is ended. A "swap.txt" there is first renamed
// over the file named by its first argument (a log replaced while it runs).
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  // The arguments as the program received them, in UTF-8 (on Windows from
  // the wide command line, exactly as a real processor would read them).
  const std::vector<std::string> arguments = vigilog::Utf8Arguments(argc, argv);
  {
    std::ofstream args("args.txt.part", std::ios::binary);
    args << ::getpid() << '\n'
         << vigilog::PathToUtf8(std::filesystem::current_path()) << '\n';
    for (std::size_t i = 1; i < arguments.size(); ++i) args << arguments[i] << '\0';
  }
  std::filesystem::rename("args.txt.part", "args.txt");
  if (arguments.size() > 1 && std::filesystem::exists("swap.txt"))
    std::filesystem::rename("swap.txt", vigilog::PathFromUtf8(arguments[1]));
  std::ifstream in("report.txt", std::ios::binary);
  const std::string report((std::istreambuf_iterator<char>(in)),
                           std::istreambuf_iterator<char>());
  if (report.rfind("SLEEP", 0) == 0) {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  std::cout << report << std::flush;
  return 3;  // the exit code plays no part in the result
}
