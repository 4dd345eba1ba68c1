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

    // An activity client of a library subclass that has no Python type of
    // its own: a client result of this run-time type is wrapped as the
    // declared interface.
    public class UnregisteredActivityClient : Kavrin.Email.Clients.Activity.ActivityClient
    {
    }

    // A Graph client of a type that has no Python type of its own: a client
    // result of this run-time type is wrapped as the declared interface.
    // Every member answers null or nothing.
    public class UnregisteredGraphClient : Kavrin.Email.Clients.Graph.IGraphClient
    {
        public Kavrin.Email.Clients.IMultipleServicesTokenProvider MultipleServicesTokenProvider { get; set; }
        public Kavrin.Email.Clients.ITokenProvider TokenProvider { get; set; }
        public int Timeout { get; set; }
        public string TenantId { get; set; }
        public string ResourceId { get; set; }
        public Kavrin.Email.Clients.Graph.ResourceType Resource { get; set; }
        public Kavrin.Email.Clients.Graph.FolderInfoCollection ListFolders() { return null; }
        public Kavrin.Email.Clients.Graph.FolderInfoCollection ListFolders(string id) { return null; }
        public Kavrin.Email.Clients.Graph.FolderInfo CreateFolder(string folderName) { return null; }
        public Kavrin.Email.Clients.Graph.FolderInfo CreateFolder(string parentFolderId, string folderName) { return null; }
        public Kavrin.Email.Clients.Graph.MessageInfoCollection ListMessages(string id) { return null; }
        public Kavrin.Email.Clients.Graph.GraphMessagePageInfo ListMessages(string id, Kavrin.Email.Clients.PageInfo page, Kavrin.Email.Tools.Search.MailQuery query) { return null; }
        public Kavrin.Email.Mapi.MapiMessage UpdateMessage(Kavrin.Email.Mapi.MapiMessage message) { return null; }
        public Kavrin.Email.Mapi.MapiMessage UpdateMessage(Kavrin.Email.Mapi.MapiMessage message, Kavrin.Email.Clients.Graph.UpdateSettings updateSettings) { return null; }
        public void Send(string itemId) { }
        public void Send(Kavrin.Email.Mapi.MapiMessage message) { }
        public void Send(Kavrin.Email.Mapi.MapiMessage message, bool saveToSentItems) { }
        public Kavrin.Email.Clients.Graph.ClassificationOverride CreateOrUpdateOverride(Kavrin.Email.MailAddress sender, Kavrin.Email.Clients.Graph.ClassificationType classifyAs) { return null; }
        public Kavrin.Email.Clients.Graph.ClassificationOverride CreateOrUpdateOverride(Kavrin.Email.Clients.Graph.ClassificationOverride classificationOverride) { return null; }
        public void Delete(string id) { }
        public Kavrin.Email.Clients.Graph.FolderInfo GetFolder(string id) { return null; }
        public Kavrin.Email.Clients.Graph.FolderInfo UpdateFolder(Kavrin.Email.Clients.Graph.FolderInfo folderInfo) { return null; }
        public Kavrin.Email.Clients.Graph.FolderInfo CopyFolder(string newParentId, string itemId) { return null; }
        public Kavrin.Email.Clients.Graph.FolderInfo MoveFolder(string newParentId, string itemId) { return null; }
        public Kavrin.Email.Mapi.MapiAttachment CreateAttachment(string parentId, Kavrin.Email.Mapi.MapiAttachment attachment) { return null; }
        public Kavrin.Email.Mapi.MapiAttachment FetchAttachment(string id) { return null; }
        public void DeleteAttachment(string id) { }
        public Kavrin.Email.Mapi.MapiAttachmentCollection ListAttachments(string id) { return null; }
        public Kavrin.Email.Mapi.MapiMessage FetchMessage(string id) { return null; }
        public Kavrin.Email.Mapi.MapiMessage CreateMessage(string folderId, Kavrin.Email.Mapi.MapiMessage message) { return null; }
        public Kavrin.Email.Mapi.MapiMessage CopyMessage(string newParentId, string itemId) { return null; }
        public Kavrin.Email.Mapi.MapiMessage MoveMessage(string newParentId, string itemId) { return null; }
        public void SetRead(string itemId) { }
        public System.Collections.Generic.List<Kavrin.Email.Clients.Graph.OutlookCategory> ListCategories() { return null; }
        public Kavrin.Email.Clients.Graph.OutlookCategory CreateCategory(string displayName, Kavrin.Email.Clients.Graph.CategoryPreset preset) { return null; }
        public Kavrin.Email.Clients.Graph.OutlookCategory UpdateCategory(Kavrin.Email.Clients.Graph.OutlookCategory category) { return null; }
        public Kavrin.Email.Clients.Graph.OutlookCategory FetchCategory(string itemId) { return null; }
        public Kavrin.Email.Clients.Graph.ClassificationOverride UpdateOverride(Kavrin.Email.Clients.Graph.ClassificationOverride classificationOverride) { return null; }
        public System.Collections.Generic.List<Kavrin.Email.Clients.Graph.ClassificationOverride> ListOverrides() { return null; }
        public Kavrin.Email.Clients.Graph.Notebook FetchNotebook(string itemId) { return null; }
        public Kavrin.Email.Clients.Graph.Notebook CreateNotebook(Kavrin.Email.Clients.Graph.Notebook notebook) { return null; }
        public Kavrin.Email.Clients.Graph.NotebookCollection ListNotebooks() { return null; }
        public object CopyNotebook(string itemId, string groupId, string renameAs) { return null; }
        public Kavrin.Email.Clients.Graph.OnenoteOperation GetOneNoteOperationStatus(string operationId) { return null; }

        public void Dispose()
        {
            Control.LogCall("Kavrin.WrpGen.Testing.UnregisteredGraphClient.Dispose()");
        }
    }

    // A delivery-service client of a class that has no Python type of its
    // own: the factory's result of this run-time type is wrapped as the
    // declared interface.
    public class UnregisteredDeliveryServiceClient : Kavrin.Email.Clients.DeliveryService.IDeliveryServiceClient
    {
        public void Dispose()
        {
            Control.LogCall("Kavrin.WrpGen.Testing.UnregisteredDeliveryServiceClient.Dispose()");
            Store.Dispose(this);
        }
    }
}
