/*
 * Runs the sample marketplace behind one HTTP port and can spoil chosen answers on purpose. Start
 * binds the port, makes the content for it and serves; each request then passes through Handle,
 * which counts and delays it, Answer, which logs it and applies a matching fault, and Route, which
 * picks the page by host and path. Requests may overlap, so mutex_ guards the faults, the log, the
 * busy targets, the banner list and the watch item counts, while content_ is read without it.
 * SettingsIni and WriteSettings describe the running server to the program, and ParseFault reads a
 * fault from text.
 */
#include "sample_server.h"

#include "http_server.h"
#include "marketplace/marketplace_site.h"
#include "sample_content.h"
#include "sample_item_pages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace bidmoor::sample {

namespace {

std::string ErrorBody(int status) {
    const std::string title = std::to_string(status) + " " + std::string(StatusText(status));
    return "<html>\n<head><title>" + title + "</title></head>\n<body>\n<h1>" + title +
           "</h1>\n<p>The server could not answer this request.</p>\n</body>\n</html>\n";
}

HttpReply Html(std::string body) {
    HttpReply reply;
    reply.body = std::move(body);
    return reply;
}

HttpReply Text(const std::string& body) {
    HttpReply reply;
    reply.contentType = "text/plain";
    reply.body = body;
    return reply;
}

HttpReply NotFound() {
    HttpReply reply;
    reply.status = 404;
    reply.body = ErrorBody(404);
    return reply;
}

// The path is compared with both forms of the request, so a fault can name a page whatever its
// query, or one exact target with its query.
bool Matches(const Fault& fault, const HttpRequest& request) {
    return (fault.host.empty() || fault.host == request.host) &&
           (fault.path.empty() || fault.path == request.path || fault.path == request.target);
}

// QSettings reads a quoted value as it stands, whatever commas, semicolons or backslashes it
// holds.
std::string IniValue(std::string_view value) {
    // A plain word goes out bare. An empty value becomes a pair of quotes, and a value with a
    // space, "=" or another listed character is quoted, so a"b is written as "a\"b".
    if (!value.empty() && value.front() != '@' &&
        value.find_first_of(",;\"\\#= ") == std::string_view::npos) {
        return std::string(value);
    }
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

// faults_ is copied from options_, not from the parameter, which has been moved from by then; this
// relies on options_ being declared first. Since faults_ is a copy, ClearFaults also drops the
// faults given at construction.
SampleServer::SampleServer(SampleOptions options)
    : options_(std::move(options)), faults_(options_.faults) {}

// The handler holds `this`, and members are destroyed in reverse order, so content_, mutex_ and
// the log would go before http_. Stopping here comes ahead of all of that.
SampleServer::~SampleServer() {
    Stop();
}

bool SampleServer::Start() {
    if (http_) {
        return false;
    }
    auto http = std::make_unique<HttpServer>([this](const HttpRequest& r) { return Handle(r); });
    // On failure only the local server is dropped and http_ stays null, so Start can be called
    // again, for example after the port becomes free.
    if (!http->Listen(options_.bindAddress, options_.port)) {
        return false;
    }
    // The order matters: port 0 in the options becomes a real number only through Listen, and the
    // pages carry that number in their addresses. Serve comes last because Route dereferences
    // content_ without a check.
    content_ = std::make_unique<SampleContent>(options_.seed, options_.size, http->Port(),
                                               options_.listingRows, options_.searchRows);
    http_ = std::move(http);
    http_->Serve();
    return true;
}

int SampleServer::Port() const {
    return http_ ? http_->Port() : 0;
}

void SampleServer::Stop() {
    // http_ stays set after stopping, so a later Start on the same object returns false.
    if (http_) {
        http_->Stop();
    }
}

void SampleServer::AddFault(Fault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void SampleServer::ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
    // Forgetting the targets already turned away lets a Busy fault added later answer 429 to them
    // once more.
    busyAnswered_.clear();
}

void SampleServer::SetBannerList(std::string list) {
    std::lock_guard lock(mutex_);
    bannerList_ = std::move(list);
}

std::vector<std::string> SampleServer::RequestLog() const {
    std::lock_guard lock(mutex_);
    return log_;
}

HttpReply SampleServer::Handle(const HttpRequest& request) {
    // Counted until the answer is made, before it goes out: a client can only send its next
    // request once it has this answer, so the count never runs ahead of the client's.
    const int now = inFlight_.fetch_add(1) + 1;
    // Raises the maximum without a lock. When another thread changes it first, the failed exchange
    // reloads `seen`, and the loop ends once the stored value is at least `now`.
    for (int seen = maxInFlight_.load();
         now > seen && !maxInFlight_.compare_exchange_weak(seen, now);) {
    }
    // The destructor lowers the count on every way out, also when Answer throws, and runs after
    // the return value has been made.
    struct Leave {
        std::atomic<int>& count;
        ~Leave() { count.fetch_sub(1); }
    } leave{inFlight_};
    // The wait lies inside the counted span, so requests that sleep at the same time count as
    // being answered together.
    if (options_.latencyMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(options_.latencyMs));
    }
    return Answer(request);
}

HttpReply SampleServer::Answer(const HttpRequest& request) {
    std::optional<Fault> fault;
    {
        // The lock covers only the log and the choice of fault, which is copied out. Route takes
        // mutex_ again for the banner list and the watch items, so calling it with the lock held
        // would deadlock.
        std::lock_guard lock(mutex_);
        log_.push_back(request.host + " " + request.target);
        for (const Fault& f : faults_) {
            if (Matches(f, request)) {
                // The first match in the order of adding wins, so a fault for any host and path
                // hides the ones added after it.
                fault = f;
                break;
            }
        }
        // A busy server turns each target away once.
        if (fault && fault->kind == Fault::Kind::Busy &&
            !busyAnswered_.insert(request.host + " " + request.target).second) {
            // insert reports false for a target already turned away, and the request then gets its
            // normal answer. Later faults in the list are not tried for it.
            fault.reset();
        }
    }
    if (!fault) {
        return Route(request);
    }
    HttpReply reply;
    // Only the kinds that call Route make the real page, so a watch item's request count moves on
    // for a reset, stalled or cut answer but not for an error status, a busy answer or no answer.
    switch (fault->kind) {
    case Fault::Kind::ErrorStatus:
        reply.status = fault->status;
        reply.body = ErrorBody(fault->status);
        return reply;
    case Fault::Kind::ResetMidBody:
    case Fault::Kind::StallBody:
        reply = Route(request);
        // Enough body that a part of it goes out before the break.
        while (reply.body.size() < 64) {
            // The filler is 28 bytes long, so an empty body grows to 84 bytes in three rounds.
            reply.body += "<!-- sample marketplace -->\n";
        }
        reply.delivery = fault->kind == Fault::Kind::ResetMidBody
                             ? HttpReply::Delivery::ResetMidBody
                             : HttpReply::Delivery::StallBody;
        return reply;
    case Fault::Kind::NoAnswer:
        reply.delivery = HttpReply::Delivery::NoAnswer;
        return reply;
    case Fault::Kind::CutShort:
        reply = Route(request);
        // Integer division rounds down: a body of 101 bytes keeps 50, and an empty one stays
        // empty.
        reply.body.resize(reply.body.size() / 2);
        return reply;
    case Fault::Kind::Busy:
        reply.status = 429;
        reply.body = ErrorBody(429);
        reply.extraHeaders.push_back("Retry-After: " + std::to_string(fault->retryAfter));
        return reply;
    }
    return reply;
}

// Hosts are compared exactly, and a known host with an unknown path gets a 404 instead of falling
// through to the later hosts. Needs content_, so it may run only after Start has made it.
HttpReply SampleServer::Route(const HttpRequest& request) const {
    const SampleContent& content = *content_;
    const std::string& host = request.host;
    const std::string& path = request.path;

    if (host == hosts::kVendor || host == hosts::kVendorBackup) {
        if (path == "/") {
            return Html(content.VendorHome());
        }
        if (path == kCategoryListUSA) {
            return Text(content.KeywordFile(Site::USA));
        }
        if (path == kCategoryListUK) {
            return Text(content.KeywordFile(Site::UK));
        }
        if (path == kWholesaleItems) {
            return Text(content.WholesaleFile());
        }
        if (path == kBannerList) {
            // SetBannerList may replace the string during a request, so the reply's copy is made
            // while the lock is held.
            std::lock_guard lock(mutex_);
            return Text(bannerList_ ? *bannerList_ : content.BannerList());
        }
        if (auto offer = content.VendorOffer(path)) {
            return Html(std::move(*offer));
        }
        return NotFound();
    }
    for (const Site site : {Site::USA, Site::UK}) {
        const bool usa = site == Site::USA;
        if (host == (usa ? hosts::kListingsUSA : hosts::kListingsUK)) {
            if (path == "/") {
                return Html(content.OverviewPage(site));
            }
            if (auto page = content.CategoryPage(site, path)) {
                return Html(std::move(*page));
            }
            return NotFound();
        }
        if (host == (usa ? hosts::kSearchUSA : hosts::kSearchUK)) {
            return Html(content.SearchPage(site, request.target));
        }
        if (host == (usa ? hosts::kCgiUSA : hosts::kCgiUK)) {
            // Watch items are tried first because their targets share a path with the general page
            // below, which would otherwise answer for them.
            if (auto page = WatchItemPage(site, request.target)) {
                return Html(std::move(*page));
            }
            if (path == "/ws/eBayISAPI.dll" || path == "/aw-cgi/eBayISAPI.dll") {
                return Html(content.CgiPage(site, request.target));
            }
            return NotFound();
        }
        if (host == (usa ? hosts::kWwwUSA : hosts::kWwwUK)) {
            if (path == "/" || path.rfind("/help/", 0) == 0) {
                return Html(content.SitePage(site, path));
            }
            return NotFound();
        }
    }
    if (host == hosts::kSuggest) {
        if (path == "/" || path == "/d/searchinventory/suggestion/") {
            return Html(content.SuggestPage(request.target));
        }
        return NotFound();
    }
    if (path == "/") {
        // Supplier hosts come from the generated wholesale data, not from fixed names, so they are
        // looked up once the fixed hosts are ruled out, and they have a home page only.
        if (auto page = content.SupplierPage(host)) {
            return Html(std::move(*page));
        }
    }
    return NotFound();
}

std::optional<std::string> SampleServer::WatchItemPage(Site site, const std::string& target) const {
    constexpr std::string_view kViewItem = "/ws/eBayISAPI.dll?ViewItem&item=";
    if (target.rfind(kViewItem, 0) != 0) {
        return std::nullopt;
    }
    const std::string digits = target.substr(kViewItem.size());
    // At most six digits reach std::stoll, so it can neither overflow nor throw. Anything after
    // the number, such as a further parameter, also returns nothing and leaves the target to the
    // general page.
    if (digits.empty() || digits.size() > 6 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const long long number = std::stoll(digits);
    if (!IsWatchItem(number)) {
        return std::nullopt;
    }
    int asked = 0;
    {
        std::lock_guard lock(mutex_);
        // The old count is passed on, so the first request gets 0 and the second 1. The site is
        // part of the key: asking for item 1000 on the USA site does not move its price on the UK
        // site.
        asked = itemRequests_[{static_cast<int>(site), number}]++;
    }
    return RenderWatchItemPage(site,
                               content_->Url(site == Site::USA ? hosts::kCgiUSA : hosts::kCgiUK),
                               number, asked, options_.changingItems);
}

// Call it after Start: before that Port() is 0 and the addresses would end in ":0". Without `ftp`
// the FTP keys get fixed sample values.
std::string SampleServer::SettingsIni(const FtpInfo* ftp) const {
    const auto url = [this](std::string_view host) {
        return "http://" + std::string(host) + ":" + std::to_string(Port());
    };
    std::string ini;
    const auto key = [&ini](std::string_view name, std::string_view value) {
        ini += std::string(name) + "=" + IniValue(value) + "\n";
    };
    ini += "[vendor]\n";
    key("web_site", url(hosts::kVendor));
    key("fallback", url(hosts::kVendorBackup));
    key("ftp_host", ftp ? ftp->host : "ftp.vendor.localhost");
    key("ftp_user", ftp ? ftp->user : "banners");
    key("ftp_password", ftp ? ftp->password : "sample-pass");
    key("support_email", "support@vendor.localhost");
    for (const Site site : {Site::USA, Site::UK}) {
        const bool usa = site == Site::USA;
        ini += usa ? "\n[usa]\n" : "\n[uk]\n";
        key("listings_url", url(usa ? hosts::kListingsUSA : hosts::kListingsUK));
        key("domain", usa ? hosts::kDomainUSA : hosts::kDomainUK);
        // The keyword is appended directly to this address, hence the closing slash;
        // ParseSearchTarget removes it again.
        key("search_url", url(usa ? hosts::kSearchUSA : hosts::kSearchUK) + "/");
        key("item_host", url(usa ? hosts::kCgiUSA : hosts::kCgiUK));
        key("login_host", url(usa ? hosts::kCgiUSA : hosts::kCgiUK));
    }
    ini += "\n[suggestion]\n";
    key("url", url(hosts::kSuggest));
    ini += "\n[network]\n";
    key("connect_timeout", "10");
    key("stall_timeout", "20");
    ini += "\n[browser]\n";
    key("command", "xdg-open");
    return ini;
}

bool SampleServer::WriteSettings(const std::string& path, const FtpInfo* ftp) const {
    // It holds the FTP password: for the owner alone, also when it was there before.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // The mode given to open counts only for a file it creates, so an existing file needs fchmod.
    // If that fails, the loop is skipped and no password is written.
    bool ok = ::fchmod(fd, 0600) == 0;
    const std::string ini = SettingsIni(ftp);
    std::size_t written = 0;
    while (ok && written < ini.size()) {
        // write may take only part of the text, so the loop goes on from `written`. A signal
        // before any byte went out means another try; any other error, or a result of 0, ends it
        // with false.
        const ssize_t part = ::write(fd, ini.data() + written, ini.size() - written);
        if (part < 0 && errno == EINTR) {
            continue;
        }
        ok = part > 0;
        written += ok ? static_cast<std::size_t>(part) : 0;
    }
    // close stands first so that the descriptor is released even when writing failed.
    return ::close(fd) == 0 && ok;
}

namespace {

// The number after a fault kind's colon, within [min, max]; none given leaves `value` as it is.
bool ReadOptionalNumber(std::string_view text, long min, long max, int& value) {
    if (text.empty()) {
        return true;
    }
    char* end = nullptr;
    const std::string digits(text);
    const long number = std::strtol(digits.c_str(), &end, 10);
    // Text left after the digits, as in "40x", is refused. A number too large for long comes back
    // from strtol as the largest long, which the range check turns away.
    if (*end != '\0' || number < min || number > max) {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

} // namespace

bool ParseFault(std::string_view text, Fault& fault) {
    const auto equals = text.rfind('=');
    const auto slash = text.find('/');
    if (equals == std::string_view::npos || slash == std::string_view::npos || slash > equals) {
        return false;
    }
    Fault parsed;
    parsed.host = std::string(text.substr(0, slash));
    parsed.path = std::string(text.substr(slash, equals - slash));
    if (parsed.host == "*") {
        parsed.host.clear();
    }
    if (parsed.path == "/*") {
        parsed.path.clear();
    }
    std::string_view kind = text.substr(equals + 1);
    std::string_view status;
    if (const auto colon = kind.find(':'); colon != std::string_view::npos) {
        status = kind.substr(colon + 1);
        kind = kind.substr(0, colon);
    }
    if (kind == "status") {
        parsed.kind = Fault::Kind::ErrorStatus;
        if (!ReadOptionalNumber(status, 100, 599, parsed.status)) {
            return false;
        }
    } else if (kind == "busy") {
        parsed.kind = Fault::Kind::Busy;
        if (!ReadOptionalNumber(status, 0, 86400, parsed.retryAfter)) {
            return false;
        }
    } else if (!status.empty()) {
        // The remaining kinds take no number, so "reset:5" is refused.
        return false;
    } else if (kind == "reset") {
        parsed.kind = Fault::Kind::ResetMidBody;
    } else if (kind == "stall") {
        parsed.kind = Fault::Kind::StallBody;
    } else if (kind == "noanswer") {
        parsed.kind = Fault::Kind::NoAnswer;
    } else if (kind == "cut") {
        parsed.kind = Fault::Kind::CutShort;
    } else {
        return false;
    }
    // The caller's fault is written only here, so it keeps its old value whenever the text is
    // refused.
    fault = std::move(parsed);
    return true;
}

} // namespace bidmoor::sample
