/*
 * Builds a Form1 over fake services, or over the transfer and writer that the test's makers
 * return, with all of them sharing one wait; raw pointers to the fakes stay in the fixture so the
 * test can script and check them.
 */
#include "form_fixture.h"

#include "platform/qt/save_file_writer.h"

FormFixture::FormFixture(const WriterMaker &makeWriter, const InetMaker &makeInet, int delayMs)
    : wait(std::make_shared<BackgroundWait>(delayMs))
{
    auto fakeInet = std::make_unique<FakeInet>();
    auto fakeDialog = std::make_unique<FakeCommonDialog>();
    auto fakeMessages = std::make_unique<FakeMessageBox>();
    // Pointers are taken before the moves below empty these locals; when makeInet is given the
    // fake built here goes unused and inet stays null.
    inet = makeInet ? nullptr : fakeInet.get();
    dialog = fakeDialog.get();
    messages = fakeMessages.get();
    window = std::make_unique<Form1>(
        Form1Services{wait, makeInet ? makeInet(wait) : std::move(fakeInet), std::move(fakeDialog),
                      std::move(fakeMessages),
                      makeWriter ? makeWriter(wait) : std::make_unique<SaveFileWriter>(wait)});
}
