// The settings file: any bytes as the INI file give settings whose time-outs are usable.

#include "fuzz_input.h"

#include "web/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using bidmoor::fuzz::Check;
    static const struct File {
        std::string path;
        File() {
            const char* tmp = std::getenv("TMPDIR");
            path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                   "/bidmoor-fuzz-settings-" + std::to_string(::getpid()) + ".ini";
        }
        ~File() { ::unlink(path.c_str()); }
    } settingsFile;
    const std::string& path = settingsFile.path;
    static long serial = 0;
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // The INI reader keeps what it read of a file whose size and time of change look the same:
    // every input gets a time of its own.
    ++serial;
    const timespec times[2] = {{serial, 0}, {serial, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    const bidmoor::Settings settings = bidmoor::Settings::Load(path);
    Check(settings.network.connectTimeoutSeconds > 0 && settings.network.stallTimeoutSeconds > 0,
          "time-outs are positive");
    return 0;
}
