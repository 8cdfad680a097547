#pragma once

struct st_mysql;

// The client side of the clear-text login method ("mysql_clear_password"), which sends the
// password itself rather than a proof of knowing it. The client library's own version sends it
// on any connection; ours, put in its place, sends it only on an encrypted one and otherwise
// refuses the login without a byte of the password leaving the program.
namespace ClearTextLogin {

// Puts ours in place of the library's, once per process; `mysql` is any initialised handle.
// False when the library already holds its own (then the method must not be allowed at all).
bool install(st_mysql *mysql);

// Whether ours refused a login on this thread since the last reset().
bool refused();
void reset();

}   // namespace ClearTextLogin
