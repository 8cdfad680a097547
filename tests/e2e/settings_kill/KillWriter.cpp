// Writes the settings file step after step until it is killed. After each step it reports the
// step's number on standard output, so the test knows which writes were complete.
#include "KillScript.h"

#include "core/AppError.h"
#include "settings/IniFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <settings file> <writer number>\n", argv[0]);
        return 2;
    }
    IniFile file(QString::fromLocal8Bit(argv[1]));
    const int writer = std::atoi(argv[2]);
    for (qint64 step = 0;; ++step) {
        try {
            KillScript::apply(file, writer, step);
        } catch (const AppError &e) {
            std::fprintf(stderr, "step %lld: %s\n", static_cast<long long>(step), e.what());
            return 3;
        }
        const std::string line = std::to_string(step) + "\n";
        if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return 4;
    }
}
