#include "help/HelpWindow.h"

#include "help/HelpManual.h"

namespace
{
    // The manual's dialog. Its close button and Escape hide it; being modal and hidden, it is
    // then deleted by the framework, which turns the holder's safe pointer null.
    class HelpDialog final : public juce::DialogWindow
    {
    public:
        HelpDialog()
            : juce::DialogWindow (juce::String::fromUTF8 ("Tonnika Offline \xe2\x80\x94 Manual"), juce::Colour (0xff2a2a28),
                                  true, false)
        {
        }

        void closeButtonPressed() override { setVisible (false); }
    };
}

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

    // Made here rather than with the framework's dialog launcher, which sizes the window for its
    // own title bar and only then switches to the native one, leaving the content larger than
    // asked for; with the native title bar first, the window is sized around the content. It goes
    // on the desktop only once it has its size and place: a window put there empty is given the
    // smallest size a window may have (128 x 128), and a window manager that answers late can hand
    // that size back after the real one was set.
    auto* dialog = new HelpDialog();
    dialog->setUsingNativeTitleBar (true);
    dialog->setContentOwned (container.release(), true);
    dialog->centreAroundComponent (nullptr, dialog->getWidth(), dialog->getHeight());
    dialog->setResizable (true, false);
    dialog->addToDesktop();
    window = dialog;
    dialog->enterModalState (true, nullptr, true);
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
