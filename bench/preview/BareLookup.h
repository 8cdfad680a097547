#pragma once

#include <string>

// The least a program could do to fetch an invoice's PDF with MariaDB Connector/C: connect to the
// directory, read the company's coordinates, connect to the company's database, read the PDF and
// write it to a file. The baseline the program's lookup is held against.
struct DirectoryLogon {
    std::string host = "127.0.0.1";
    unsigned port = 3306;
    std::string user = "aujczrwpung";
    std::string password;
    std::string database = "brinol";
};

// Empty on success, otherwise why not. Numbers are digits only and go into the statements as they
// are.
std::string bareInvoiceLookup(const DirectoryLogon &logon, const std::string &company, const std::string &invoice,
                              const std::string &file);
