// The settings file: any bytes as the INI file give settings whose numbers lie in their ranges,
// and any first line read as a number gives one in its range or the fallback.

#include "fuzz_input.h"

#include "marketplace/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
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
    std::ostringstream warnings;
    const bidmoor::Settings settings = bidmoor::Settings::Load(path, warnings);
    const bidmoor::NetworkSettings& network = settings.network;
    for (const long timeout : {network.connectTimeoutSeconds, network.stallTimeoutSeconds,
                               network.totalTimeoutSeconds}) {
        Check(timeout >= bidmoor::kMinTimeoutSeconds && timeout <= bidmoor::kMaxTimeoutSeconds,
              "a time-out in its range");
    }
    Check(network.maxPageMb >= bidmoor::kMinPageMb && network.maxPageMb <= bidmoor::kMaxPageMb,
          "a page limit in its range");

    std::string_view text = bidmoor::fuzz::Bytes(data, size);
    const bidmoor::SettingNumber number =
        bidmoor::ReadSettingNumber(bidmoor::fuzz::TakeLine(text), 30, 1, 86400);
    if (number.status == bidmoor::SettingNumber::Status::NotANumber) {
        Check(number.value == 30, "the fallback for what is no number");
    } else {
        Check(number.value >= 1 && number.value <= 86400, "a number in its range");
    }
    return 0;
}
