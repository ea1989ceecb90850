#include "form_fixture.h"

#include "platform/save_file_writer.h"

FormFixture::FormFixture(std::unique_ptr<TextFileWriter> writer, std::unique_ptr<Inet> realInet)
{
    auto fakeInet = std::make_unique<FakeInet>();
    auto fakeDialog = std::make_unique<FakeCommonDialog>();
    auto fakeMessages = std::make_unique<FakeMessageBox>();
    inet = realInet ? nullptr : fakeInet.get();
    dialog = fakeDialog.get();
    messages = fakeMessages.get();
    window = std::make_unique<Form1>(Form1Services{
        realInet ? std::move(realInet) : std::move(fakeInet), std::move(fakeDialog),
        std::move(fakeMessages), writer ? std::move(writer) : std::make_unique<SaveFileWriter>()});
}
