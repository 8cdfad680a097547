/*
 * Runs a MariaDB child process for tests and talks to it as root over a Unix socket. The
 * constructor gets the template data folder, clears folders whose owner has died, makes and locks
 * its own folder, copies the template there and calls start(). That spawns the server and polls
 * until a root connection succeeds; the same connection then serves exec(), execFile() and
 * queryValue(). A pid_ above zero means a child not yet reaped, and methods that send signals
 * check it first.
 */
#include "MariaDbServer.h"

#include <mysql.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace mvtest {
namespace {

// Settings shared by the template and every server made from it.
const std::vector<std::string> kInnoDb = {
    "--innodb-buffer-pool-size=8M",
    "--innodb-log-file-size=4M",
    "--innodb-use-native-aio=0",
};

fs::path tmpRoot()
{
    fs::path dir = MV_DB_TMP_DIR;
    fs::create_directories(dir);
    return dir;
}

// A file that cannot be opened reads as an empty string, so execFile() has to check for a missing
// file itself.
std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string tail(const std::string &text, std::size_t size = 2000)
{
    return text.size() <= size ? text : text.substr(text.size() - size);
}

// Earlier candidates win. One with a slash is tested as a path of its own, a bare name is looked
// up in the PATH folders.
std::string findProgram(const std::vector<std::string> &candidates)
{
    for (const std::string &name : candidates) {
        if (name.find('/') != std::string::npos) {
            if (access(name.c_str(), X_OK) == 0)
                return name;
            continue;
        }
        const char *path = std::getenv("PATH");
        std::stringstream dirs(path ? path : "");
        for (std::string dir; std::getline(dirs, dir, ':');)
            if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
                return dir + "/" + name;
    }
    throw std::runtime_error("MariaDB program not found: " + candidates.front());
}

std::string serverProgram()
{
    return findProgram({"/usr/sbin/mariadbd", "mariadbd", "/usr/sbin/mysqld", "mysqld"});
}

// Starts argv with stdout and stderr appended to log; the child dies with the test process.
pid_t spawn(const std::vector<std::string> &argv, const fs::path &log, const fs::path &input = "/dev/null")
{
    // The argument list is built before fork(): in a process with several threads the child may
    // only make async-signal-safe calls until execv(), and allocating memory is not one.
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    const std::string logPath = log.string();
    const std::string inputPath = input.string();
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The kernel sends this signal when the thread that forked ends, even if the process goes
        // on, so a server has to be started from a thread that outlives it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before prctl() took effect, and then no signal would come. A
        // changed parent id shows that, and the child leaves.
        if (getppid() != parent)
            _exit(127);
        const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int in = open(inputPath.c_str(), O_RDONLY);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        if (in >= 0)
            dup2(in, STDIN_FILENO);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

int waitExit(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Holds an exclusive lock on a file for as long as it lives.
class FileLock {
public:
    explicit FileLock(const fs::path &path) : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        if (fd_ < 0 || flock(fd_, LOCK_EX) != 0)
            throw std::runtime_error("cannot lock " + path.string());
    }
    ~FileLock() { close(fd_); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    int fd_;
};

// Marks a finished template; a new name when the recipe below changes.
const char *const kTemplateDone = "complete-3";

// The system tables, made once and copied for every server.
fs::path templateFolder()
{
    const fs::path root = tmpRoot();
    const fs::path folder = root / "mariadb-template";
    // Held to the end of the function: of several test processes starting together one builds the
    // template, and the others wait here and then find the marker.
    FileLock lock(root / "mariadb-template.lock");
    if (fs::exists(folder / kTemplateDone))
        return folder;

    fs::remove_all(folder);
    const fs::path staging = root / "mariadb-template.new";
    fs::remove_all(staging);
    const fs::path log = root / "mariadb-install.log";
    fs::remove(log);
    std::vector<std::string> argv = {
        findProgram({"mariadb-install-db", "mysql_install_db"}),
        "--no-defaults",
        "--auth-root-authentication-method=normal",
        "--skip-test-db",
        "--skip-name-resolve",
        "--user=root",
        "--datadir=" + staging.string(),
    };
    argv.insert(argv.end(), kInnoDb.begin(), kInnoDb.end());
    int status = waitExit(spawn(argv, log));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("mariadb-install-db failed:\n" + tail(readFile(log)));

    // Root only over the socket: no root login over TCP, no anonymous users.
    const fs::path sql = root / "mariadb-template.sql";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the bootstrap server reads it.
    std::ofstream(sql)
        << "DELETE FROM mysql.global_priv WHERE user = '' OR (user = 'root' AND host <> 'localhost');\n"
           "DELETE FROM mysql.proxies_priv WHERE host <> 'localhost';\n";
    argv = {serverProgram(), "--no-defaults", "--bootstrap", "--user=root", "--datadir=" + staging.string()};
    argv.insert(argv.end(), kInnoDb.begin(), kInnoDb.end());
    status = waitExit(spawn(argv, log, sql));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("mariadbd --bootstrap failed:\n" + tail(readFile(log)));
    // The marker goes in before the rename, so the final name never shows a half-made template. A
    // run killed earlier leaves the staging folder, which the next run deletes.
    std::ofstream(staging / kTemplateDone) << "ok\n";
    fs::rename(staging, folder);
    return folder;
}

// Every server folder holds this file locked while its test process lives.
const char *const kOwnerLock = "owner.lock";

// Folders of test processes that died without cleaning up (a crash, a ctest timeout).
void removeAbandonedFolders(const fs::path &root)
{
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(root, error)) {
        const std::string name = entry.path().filename().string();
        // Skips the template and its helper files. mariadb-install.log passes this test, but
        // opening owner.lock below a plain file fails, so it is skipped too.
        if (name.rfind("mariadb-", 0) != 0 || name.rfind("mariadb-template", 0) == 0)
            continue;
        const int fd = open((entry.path() / kOwnerLock).c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;   // just made by another process, or not ours
        // A lock that can be taken at once has no living owner.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            fs::remove_all(entry.path(), error);
        close(fd);
    }
}

bool portInUse(const std::string &log)
{
    return log.find("Address already in use") != std::string::npos ||
           log.find("Bind on TCP/IP port") != std::string::npos;
}

}   // namespace

MariaDbServer::MariaDbServer(std::vector<std::string> serverArgs, int port) :
    serverArgs_(std::move(serverArgs)), fixedPort_(port)
{
    const fs::path source = templateFolder();
    removeAbandonedFolders(tmpRoot());
    std::string pattern = (tmpRoot() / "mariadb-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a folder under " + tmpRoot().string());
    folder_ = pattern;
    // Locked before the slow copy, so that cleanup in another process leaves this folder alone.
    // O_CLOEXEC matters: a server that inherited the descriptor would keep the lock after the test
    // process had died.
    ownerLock_ = open((folder_ / kOwnerLock).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (ownerLock_ < 0 || flock(ownerLock_, LOCK_EX) != 0)
        throw std::runtime_error("cannot lock " + folder_.string());
    fs::copy(source, folder_ / "data", fs::copy_options::recursive);
    fs::remove(folder_ / "data" / kTemplateDone);
    socket_ = (folder_ / "mysqld.sock").string();
    // sun_path holds 108 bytes on Linux with the closing null, so a path of 107 bytes fits and one
    // of 108 moves to /tmp, where it takes 31.
    if (socket_.size() >= sizeof(sockaddr_un{}.sun_path)) {
        std::string dir = "/tmp/mv-sock-XXXXXX";
        if (!mkdtemp(dir.data()))
            throw std::runtime_error("cannot create a socket folder");
        socket_ = dir + "/mysqld.sock";
    }
    // No destructor runs for an object whose constructor throws, so folder and lock are given up
    // here.
    try {
        start();
    } catch (...) {
        fs::remove_all(folder_);
        close(ownerLock_);
        throw;
    }
}

MariaDbServer::~MariaDbServer()
{
    // The server goes first, as it still writes into the folder. The lock goes last: until then no
    // other process takes the folder for abandoned.
    stop();
    std::error_code ignored;
    if (fs::path(socket_).parent_path() != folder_)
        fs::remove_all(fs::path(socket_).parent_path(), ignored);
    fs::remove_all(folder_, ignored);
    close(ownerLock_);
}

void MariaDbServer::start()
{
    const std::string program = serverProgram();
    const fs::path log = folder_ / "server.log";
    // Another process may take the free port before the server binds it: try another one.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = fixedPort_ != 0 ? fixedPort_ : freePort();
        std::vector<std::string> argv = {
            program,
            "--no-defaults",
            "--user=root",
            "--datadir=" + (folder_ / "data").string(),
            "--tmpdir=" + folder_.string(),
            "--pid-file=" + (folder_ / "mysqld.pid").string(),
            "--socket=" + socket_,
            "--bind-address=127.0.0.1",
            "--port=" + std::to_string(port_),
            "--skip-log-bin",
            "--skip-name-resolve",
            "--max-allowed-packet=128M",
            "--innodb-flush-log-at-trx-commit=0",
            "--innodb-doublewrite=0",
            "--innodb-flush-method=nosync",
        };
        argv.insert(argv.end(), kInnoDb.begin(), kInnoDb.end());
        // The caller's options come last, so for an option given twice the caller's value counts.
        argv.insert(argv.end(), serverArgs_.begin(), serverArgs_.end());
        // spawn() appends, so an old log would show portInUse() the bind error of the attempt
        // before.
        fs::remove(log);
        pid_ = spawn(argv, log);

        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // An ended child is reaped here and pid_ becomes -1; after the loop a pid_ still
            // positive therefore means a timeout.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            // Being let in over the socket is the sign of readiness, and the handle that got in
            // stays as root_. Without CLIENT_MULTI_STATEMENTS exec() could not send several
            // statements in one string.
            MYSQL *mysql = mysql_init(nullptr);
            unsigned int timeout = 2;
            mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
            mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
            if (mysql_real_connect(mysql, nullptr, "root", nullptr, nullptr, 0, socket_.c_str(),
                                   CLIENT_MULTI_STATEMENTS)) {
                root_ = mysql;
                return;
            }
            mysql_close(mysql);
            std::this_thread::sleep_for(10ms);
        }
        const std::string text = readFile(log);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitExit(pid_);
            pid_ = -1;
            throw std::runtime_error("MariaDB did not become ready:\n" + tail(text));
        }
        // Another round helps only when a free port was lost to someone else; a fixed port would
        // be just as taken the next time.
        if (!portInUse(text) || fixedPort_ != 0)
            throw std::runtime_error("MariaDB ended at start:\n" + tail(text));
    }
    throw std::runtime_error("MariaDB found no free port");
}

void MariaDbServer::closeRoot()
{
    if (root_) {
        mysql_close(root_);
        root_ = nullptr;
    }
}

st_mysql *MariaDbServer::root()
{
    if (!root_)
        throw std::runtime_error("the server is not running");
    return root_;
}

void MariaDbServer::exec(const std::string &sql)
{
    MYSQL *mysql = root();
    int rc = mysql_real_query(mysql, sql.data(), sql.size());
    // mysql_next_result() gives 0 for another result, -1 for none left and a positive number for
    // an error. In "A; B; C" a failing B throws, with A already carried out and C never run.
    while (rc == 0) {
        if (MYSQL_RES *result = mysql_store_result(mysql))
            mysql_free_result(result);
        rc = mysql_next_result(mysql);
    }
    if (rc > 0)
        throw std::runtime_error("seed statement failed: " + std::string(mysql_error(mysql)));
}

void MariaDbServer::execFile(const fs::path &file)
{
    if (!fs::exists(file))
        throw std::runtime_error("missing seed file " + file.string());
    exec(readFile(file));
}

std::string MariaDbServer::queryValue(const std::string &sql)
{
    MYSQL *mysql = root();
    if (mysql_real_query(mysql, sql.data(), sql.size()))
        throw std::runtime_error("query failed: " + std::string(mysql_error(mysql)));
    std::string value;
    if (MYSQL_RES *result = mysql_store_result(mysql)) {
        // Taking the length from the result keeps a value with zero bytes inside whole.
        if (MYSQL_ROW row = mysql_fetch_row(result); row && row[0])
            value.assign(row[0], mysql_fetch_lengths(result)[0]);
        mysql_free_result(result);
    }
    // Results left unread would make the next query on this connection fail as out of sync.
    while (mysql_next_result(mysql) == 0) {
        if (MYSQL_RES *more = mysql_store_result(mysql))
            mysql_free_result(more);
    }
    return value;
}

void MariaDbServer::stop()
{
    if (pid_ <= 0)
        return;
    // SIGCONT comes before SIGTERM because a server held by pause() cannot act on SIGTERM while it
    // is stopped.
    closeRoot();
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    int status = 0;
    // waitpid() gives 0 while the child runs; any other answer ends the loop. After 20 seconds
    // SIGKILL, which cannot be caught, ends it.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            waitExit(pid_);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    pid_ = -1;
}

void MariaDbServer::kill()
{
    // The check is vital: kill() with -1 would signal every process this user may signal. SIGKILL
    // also ends a paused server, so no SIGCONT is needed.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    waitExit(pid_);
    pid_ = -1;
    closeRoot();
}

// Whether every thread of the process has stopped. The process stops only once one of its
// threads has taken the stop signal; until then another thread may still answer a query.
static bool allThreadsStopped(pid_t pid)
{
    const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
    std::error_code error;
    bool any = false;
    for (const auto &task : fs::directory_iterator(tasks, error)) {
        std::ifstream in(task.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        const auto close = stat.rfind(')');   // the name in parentheses may hold anything
        if (close == std::string::npos || close + 2 >= stat.size())
            continue;   // a thread that ended meanwhile
        // In "4711 (mariadbd) T 1" the last ')' is at 14 and the state at 16. T and t are stopped,
        // Z and X have ended.
        const char state = stat[close + 2];
        if (state != 'T' && state != 't' && state != 'Z' && state != 'X')
            return false;
        any = true;
    }
    return any && !error;
}

void MariaDbServer::pause()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGSTOP);
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!allThreadsStopped(pid_)) {
        if (std::chrono::steady_clock::now() > until)
            throw std::runtime_error("the server did not stop");
        std::this_thread::sleep_for(1ms);
    }
}

void MariaDbServer::resume()
{
    if (pid_ > 0)
        ::kill(pid_, SIGCONT);
}

int MariaDbServer::freePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose, and getsockname() tells which port it was. Once the socket is
    // closed another process may take the port, hence the attempts in start().
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("no free loopback port");
    }
    close(fd);
    return ntohs(address.sin_port);
}

}   // namespace mvtest
