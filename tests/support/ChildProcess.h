#pragma once

// Runs a piece of a test in a forked child, which may change its limits, its
// view of the file systems or its privileges without touching the test
// process, or race other children. The child hands back one report: empty
// when every check held, "skip: <why>" when it could not set itself up, and
// otherwise what went wrong.

#include <QString>

#include <functional>
#include <stdexcept>
#include <string>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class ChildProcess {
public:
    // `startTogether`, when given, is the read end of a pipe the child waits
    // on before it runs, so that several children start at the same moment.
    explicit ChildProcess(const std::function<std::string()>& work, int startTogether = -1) {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ends[0]);
            char ignored = 0;
            if (startTogether >= 0)
                while (::read(startTogether, &ignored, 1) < 0 && errno == EINTR) {
                }
            report(ends[1], run(work));
            ::_exit(0);
        }
        ::close(ends[1]);
        report_ = ends[0];
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (report_ >= 0)
            ::close(report_);
    }

    pid_t pid() const { return pid_; }

    // Whether the child has ended, leaving it to `finish` to reap it.
    bool hasEnded() const {
        siginfo_t info{};
        return pid_ <= 0 ||
               ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
               info.si_pid != 0;
    }

    // Waits for the child and gives its report.
    QString finish() {
        if (pid_ <= 0 || report_ < 0)
            return QStringLiteral("the child could not be started");
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = ::read(report_, buffer, sizeof buffer)) != 0;)
            if (got > 0)
                text.append(buffer, static_cast<std::size_t>(got));
            else if (errno != EINTR)
                break;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return QStringLiteral("the child died (wait status %1) after: %2")
                .arg(status)
                .arg(QString::fromStdString(text));
        return QString::fromStdString(text);
    }

private:
    static std::string run(const std::function<std::string()>& work) {
        try {
            return work();
        } catch (const std::exception& error) {
            return std::string("unexpected exception: ") + error.what();
        }
    }

    static void report(int fd, const std::string& text) {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
            if (put < 0 && errno != EINTR)
                return;
            done += put > 0 ? static_cast<std::size_t>(put) : 0;
        }
    }

    pid_t pid_ = -1;
    int report_ = -1;
};

// A report of "skip: ..." skips the test; any other non-empty report fails it.
#define TOLVANE_CHECK_CHILD_REPORT(report)                                                         \
    do {                                                                                           \
        const QString childReport = (report);                                                      \
        if (childReport.startsWith(QLatin1String("skip: ")))                                       \
            QSKIP(qPrintable(childReport.mid(6)));                                                 \
        QVERIFY2(childReport.isEmpty(), qPrintable(childReport));                                  \
    } while (false)

} // namespace testsupport
