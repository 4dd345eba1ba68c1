// Test equipment: .NET types that the bindings do not register, for results
// whose run-time type is not the declared one.
namespace Kavrin.WrpGen.Testing
{
    // A message of a library subclass that has no Python type of its own.
    public class DerivedMailMessage : Kavrin.Email.MailMessage
    {
    }

    // A connection of a client (also its command and asynchronous result)
    // that has no Python type of its own: an interface result of this
    // run-time type is wrapped as the declared interface. Its values are the
    // property store's.
    public class UnregisteredConnection : Kavrin.Email.Clients.IConnection, Kavrin.Email.Clients.ICommand,
                                          Kavrin.Email.Clients.IAsyncResultExt
    {
        public int ConnectionId { get { return Store.Get<int>(this, "ConnectionId"); } }
        public bool IsDisposed { get { return Store.Get<bool>(this, "IsDisposed"); } }
        public bool CanExecute { get { return Store.Get<bool>(this, "CanExecute"); } }
        public bool IsCanceled { get { return Store.Get<bool>(this, "IsCanceled"); } }
        public Kavrin.Email.Clients.ICommand Execute() { return null; }

        public void Dispose()
        {
            Control.LogCall("Kavrin.WrpGen.Testing.UnregisteredConnection.Dispose()");
            Store.Dispose(this);
        }
    }

    // A token provider of a library subclass that also serves several
    // services; it has no Python type of its own.
    public class MultipleServicesTokenProvider : Kavrin.Email.Clients.TokenProvider,
                                                 Kavrin.Email.Clients.IMultipleServicesTokenProvider
    {
        public Kavrin.Email.Clients.OAuthToken GetAccessToken(string service) { return null; }
        public Kavrin.Email.Clients.OAuthToken GetAccessToken(bool ignoreExistingToken, string service) { return null; }
    }

    // An IMAP monitoring state of a type that has no Python type of its own:
    // an interface result of this run-time type is wrapped as the declared
    // interface. Its folder name is the property store's.
    public class UnregisteredMonitoringState : Kavrin.Email.Clients.Imap.IImapMonitoringState
    {
        public string FolderName { get { return Store.Get<string>(this, "FolderName"); } }
    }
}
