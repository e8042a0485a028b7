// Reading the modem's replies: the final result line decides, wherever else
// "OK" or "ERROR" appear in the reply.
#include <gtest/gtest.h>

#include "gsm/ModemReply.h"

namespace {

struct ReplyCase {
    const char *text;
    ModemLine result;
    int code;
    const char *command;
};

TEST(ModemReply, FinalResultLine) {
    const ReplyCase cases[] = {
        {"AT+CSQ\r\r\n+CSQ: 21,99\r\n\r\nOK\r\n", ModemLine::Ok, -1, "AT+CSQ"},
        {"\r\nOK\r\n", ModemLine::Ok, -1, ""},
        {"\r\nok\r\n", ModemLine::Ok, -1, ""},
        {"\r\nERROR\r\n", ModemLine::Error, -1, ""},
        {"AT+CMGL=1\r\r\n+CMS ERROR: 302\r\n", ModemLine::CmsError, 302, "AT+CMGL=1"},
        {"\r\n+CME error: 30\r\n", ModemLine::CmeError, 30, ""},
        // Still arriving: no line end yet, or only data so far.
        {"AT+CSCA=\"+49", ModemLine::Empty, -1, ""},
        {"\r\n+CSQ: 21,99\r\n", ModemLine::Empty, -1, ""},
        {"\r\nOK", ModemLine::Empty, -1, ""},
        {"", ModemLine::Empty, -1, ""},
        // "OK" and "ERROR" inside data or an echo are no result.
        {"AT+CSCA=\"+4917OK\"\r", ModemLine::Empty, -1, "AT+CSCA=\"+4917OK\""},
        {"\r\n+CMGL: 1,0,,22\r\n0791ERROR\r\n", ModemLine::Empty, -1, ""},
        {"\r\nERROR\r\n\r\n+CSQ: 5,0\r\n", ModemLine::Empty, -1, ""},
        // Lines the modem sends on its own come after the result.
        {"\r\nOK\r\n\r\n+CMTI: \"SM\",3\r\n", ModemLine::Ok, -1, ""},
        {"\r\n+CMS ERROR: 500\r\n\r\nRING\r\n", ModemLine::CmsError, 500, ""},
        // The prompt for the PDU, and the PDU's echo after it.
        {"AT+CMGS=12\r\r\n> ", ModemLine::Prompt, -1, "AT+CMGS=12"},
        {"\r\n> 0011\x1A\r\n+CMS ERROR: 500\r\n", ModemLine::CmsError, 500, ""},
        {"\r\n> 0011\x1A\r\n", ModemLine::Empty, -1, ""},
    };
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        const ModemReply r = GSM_ClassifyReply(QString::fromLatin1(c.text));
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.errorCode, c.code);
        EXPECT_EQ(r.command, QLatin1String(c.command));
    }
}

TEST(ModemReply, SignalAndRegistrationLines) {
    EXPECT_EQ(GSM_SignalLevel(QStringLiteral("\r\n+CSQ: 21,99\r\n\r\nOK\r\n")), 21);
    EXPECT_EQ(GSM_SignalLevel(QStringLiteral("AT+CSQ\r\r\nOK\r\n")), 0);
    EXPECT_EQ(GSM_Registration(QStringLiteral("\r\n+CREG: 0,5\r\n\r\nOK\r\n"), GSM_REG_UNKNOWN),
              GSM_REG_ROAMING);
    // The status field only: the location fields after it do not count.
    EXPECT_EQ(
        GSM_Registration(QStringLiteral("\r\n+CREG: 2,2,\"0015\",\"1A2B\"\r\n"), GSM_REG_UNKNOWN),
        GSM_REG_NOT_REGISTERED);
    EXPECT_EQ(GSM_Registration(QStringLiteral("\r\nOK\r\n"), GSM_REG_HOME), GSM_REG_HOME);
}

struct SlotCase {
    const char *header;
    int slot;
};

TEST(ModemReply, HeaderSlot) {
    const SlotCase cases[] = {
        {"1,0,,24", 1},     {" 12,1,,24", 12},  {"99", 99},     {"007,0,,24", 7},
        {"150,0,,24", 150}, {"999,0,,24", 999}, {"1000,0", -1}, {"-3,0,,24", -1},
        {",0,,24", -1},     {"1a,0", -1},       {"", -1},
    };
    for (const SlotCase &c : cases)
        EXPECT_EQ(GSM_HeaderSlot(QLatin1String(c.header)), c.slot) << c.header;
}

}  // namespace
