#include "features/host/presentation/host_home_screen.h"

#include "features/host/presentation/qr_code_image.h"
#include "state/app_state_scope.h"
#include "state/host_state_fixture.h"
#include "state/settings/ui_settings_state.h"

#include "support/qr_decode.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

class HostHomeScreenTest : public HostStateTest
{
protected:
    HostHomeScreenTest() : scope(&settings) { scope.setHost(host.get()); }

    template <typename T>
    T *child(HostHomeScreen &screen, const char *name)
    {
        return screen.findChild<T *>(QString::fromLatin1(name));
    }

    UiSettingsState settings;
    AppStateScope scope;
};

TEST(QrCodeImage, DecodesBackToTheText)
{
    for (const std::string &text :
         {std::string("x"), std::string(R"({"v":1,"hostName":"デスク"})"), std::string(600, 'a')}) {
        SCOPED_TRACE(text.substr(0, 20));
        EXPECT_EQ(decodeQrCode(qrCodeImage(text, 4)), text);
    }
}

TEST_F(HostHomeScreenTest, ShowsThePairingAndFollowsItsRenewalInPlace)
{
    startHosting();
    HostHomeScreen screen(scope);
    screen.show();
    auto *code = child<QLabel>(screen, "pairingCode");
    auto *qr = child<QLabel>(screen, "pairingQrCode");
    ASSERT_TRUE(code && qr);
    EXPECT_EQ(child<QLabel>(screen, "hostName")->text().toStdString(), host->hostIdentity().name);
    EXPECT_TRUE(code->text().endsWith(QString::fromStdString(host->pairingSession().code)));
    EXPECT_EQ(decodeQrCode(qr->pixmap().toImage()), host->pairingSession().qrData());

    timers.advance(1860s);
    QSignalSpy refreshed(&scope, &AppStateScope::refresh);
    ASSERT_TRUE(refreshed.wait(2000));
    EXPECT_EQ(child<QLabel>(screen, "pairingQrCode"), qr);
    EXPECT_EQ(decodeQrCode(qr->pixmap().toImage()), host->pairingSession().qrData());
}

TEST_F(HostHomeScreenTest, PendingPhoneCanBeApprovedOrRejectedFromTheScreen)
{
    startHosting();
    HostHomeScreen screen(scope);
    screen.show();
    auto *panel = child<QWidget>(screen, "pendingDevice");
    EXPECT_FALSE(panel->isVisible());

    auto phone = connectPhone();
    phone->pair(token(), "mob-1", "Pixel");
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible(); }));
    EXPECT_TRUE(child<QLabel>(screen, "pendingDeviceName")->text().contains("Pixel"));
    EXPECT_TRUE(child<QLabel>(screen, "deviceList")->text().contains("Pixel — waiting for approval, pending"));

    child<QPushButton>(screen, "approveDevice")->click();
    ASSERT_TRUE(phone->waitFor(SignalingType::sdpOffer));
    ASSERT_TRUE(waitUntil([&] { return !panel->isVisible(); }));
    EXPECT_TRUE(child<QLabel>(screen, "deviceList")->text().contains("Pixel — connected, trusted"));

    auto other = connectPhone();
    other->pair(token(), "mob-2", "Tablet");
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible(); }));
    child<QPushButton>(screen, "rejectDevice")->click();
    ASSERT_TRUE(other->waitFor(SignalingType::pairRejected));
    ASSERT_TRUE(waitUntil([&] { return !panel->isVisible(); }));
    EXPECT_FALSE(child<QLabel>(screen, "deviceList")->text().contains("Tablet"));
}

} // namespace
} // namespace bruneld::test
