/*
 * Checks how a written TLS mode becomes an SslMode and back. Blanks around the word and its case
 * do not matter, and a blank text means Preferred.
 */
#include "db/TransportSecurity.h"

#include <gtest/gtest.h>

TEST(TransportSecurityText, ModesReadWithoutRegardToCaseAndUnknownOnesAreNone)
{
    const struct {
        const char *text;
        std::optional<SslMode> mode;
    } cases[] = {
        {"", SslMode::Preferred},
        {"  ", SslMode::Preferred},
        {"DISABLED", SslMode::Disabled},
        {"preferred", SslMode::Preferred},
        {"Required", SslMode::Required},
        {"verify_ca", SslMode::VerifyCa},
        {" VERIFY_IDENTITY ", SslMode::VerifyIdentity},
        {"VERIFY-CA", std::nullopt},
        {"ON", std::nullopt},
        {"1", std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sslModeFromText(QString::fromLatin1(c.text)), c.mode) << c.text;
        // An unknown word has no mode to write out, and reading an empty optional would be
        // undefined.
        if (c.mode) {
            EXPECT_EQ(sslModeFromText(sslModeText(*c.mode)), c.mode) << c.text;
        }
    }
}
