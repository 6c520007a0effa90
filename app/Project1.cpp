#include "app/Project1.h"

#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "catalogue/Unit3.h"
#include "report/Unit5.h"
#include "selection/Unit4.h"
#include "vcl/TApplication.h"

int RunProject1(const StartupOptions& options) {
    vcl::TApplication application;
    if (options.dialogs != nullptr)
        application.UseDialogs(*options.dialogs);
    if (!options.exeName.isEmpty())
        application.SetExeName(options.exeName);

    return application.RunMain([&application] {
        application.Initialize();
        application.CreateForm(Form1);
        application.CreateForm(Form2);
        application.CreateForm(Form3);
        application.CreateForm(Form4);
        application.CreateForm(Form5);
        application.Run();
    });
    // Leaving the scope destroys every window with its table components.
}
