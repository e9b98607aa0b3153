#include "panel/HelpWindow.h"

#include "panel/HelpManual.h"

HelpWindow::~HelpWindow()
{
    close();
}

void HelpWindow::show()
{
    if (auto* open = window.getComponent())
    {
        open->toFront (true);
        return;
    }

    auto container = std::make_unique<HelpContainer> (helpmanual::text(), helpmanual::sections());
    container->setSize (width, height);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = juce::String::fromUTF8 ("Tonnika Offline \xe2\x80\x94 Manual");
    options.dialogBackgroundColour = juce::Colour (0xff2a2a28);
    options.content.setOwned (container.release());
    options.componentToCentreAround = nullptr;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;
    window = options.launchAsync();

    // The dialog sizes itself around its content with the framework's own title bar and only
    // then switches to the native one, which leaves the content larger than asked for.
    if (auto* open = window.getComponent())
    {
        open->setContentComponentSize (width, height);
        open->centreWithSize (open->getWidth(), open->getHeight());
    }
}

void HelpWindow::close()
{
    // Deleting it also ends its modal state.
    delete window.getComponent();
    window = nullptr;
}

HelpContainer* HelpWindow::getContainer() const
{
    if (auto* open = window.getComponent())
        return dynamic_cast<HelpContainer*> (open->getContentComponent());
    return nullptr;
}
