// Test equipment: .NET types that the bindings do not register, for results
// whose run-time type is not the declared one.
namespace Kavrin.WrpGen.Testing
{
    // A message of a library subclass that has no Python type of its own.
    public class DerivedMailMessage : Kavrin.Email.MailMessage
    {
    }
}
